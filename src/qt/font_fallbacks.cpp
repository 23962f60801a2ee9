#include "qt/font_fallbacks.h"

#include <QFont>
#include <QString>
#include <QStringList>

void install_font_fallbacks() {
    // English names first (fontconfig may list only those), then the CJK face
    // that the Linux install brings along.
    const QString cjk_face = QStringLiteral("WenQuanYi Micro Hei");
    QFont::insertSubstitutions(QString::fromUtf8("宋体"), {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), cjk_face});
    QFont::insertSubstitutions(QString::fromUtf8("隶书"), {QStringLiteral("LiSu"), QStringLiteral("STLiti"), cjk_face});
}
