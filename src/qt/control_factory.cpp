#include "qt/control_factory.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace {

QLabel* create_static_text(const ControlSpec& spec, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(spec.text), parent);
    label->setTextFormat(Qt::PlainText);
    // The boxes are one line of the intended face high. A stand-in face can be
    // a little taller; centred, its underline would fall below the box, so an
    // underlined text sits on the bottom edge instead.
    label->setAlignment(Qt::AlignLeft | (spec.font.underline ? Qt::AlignBottom : Qt::AlignVCenter));
    return label;
}

// A plain bar, as the native one: the status line says what it counts.
QProgressBar* create_progress_bar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    return bar;
}

QWidget* create_widget(const ControlSpec& spec, QWidget* parent) {
    const QString text = QString::fromUtf8(spec.text);
    switch (spec.kind) {
        case ControlKind::static_text: return create_static_text(spec, parent);
        case ControlKind::group_box: return new QGroupBox(text, parent);
        case ControlKind::check_box: return new QCheckBox(text, parent);
        case ControlKind::command_button: return new QPushButton(text, parent);
        case ControlKind::list_box: return new QListWidget(parent);
        case ControlKind::progress_bar: return create_progress_bar(parent);
    }
    return nullptr;
}

void apply_font(QWidget& widget, const FontSpec& spec) {
    if (spec.family == nullptr) return;
    QFont font(QString::fromUtf8(spec.family), spec.points);
    font.setBold(spec.bold);
    font.setUnderline(spec.underline);
    font.setFixedPitch(spec.fixed_pitch);
    widget.setFont(font);
}

QColor fixed_colour(const Paint& paint) { return QColor(paint.red, paint.green, paint.blue); }

void apply_border(QWidget& widget, bool sunken) {
    auto* frame = qobject_cast<QFrame*>(&widget);
    if (frame == nullptr) return;
    // A two-pixel sunken edge, as the list boxes and the banner panel have.
    frame->setFrameStyle(sunken ? QFrame::WinPanel | QFrame::Sunken : QFrame::NoFrame);
}

}  // namespace

void apply_colours(QWidget& widget, const Paint& text_colour, const Paint& background) {
    QPalette palette = widget.palette();
    if (text_colour.source == Paint::Source::rgb) palette.setColor(QPalette::WindowText, fixed_colour(text_colour));
    if (background.source != Paint::Source::inherited) {
        const QColor fill =
            background.source == Paint::Source::rgb ? fixed_colour(background) : palette.color(QPalette::Button);
        palette.setColor(QPalette::Window, fill);
        widget.setAutoFillBackground(true);
    }
    widget.setPalette(palette);
}

QWidget* create_control(const ControlSpec& spec, QWidget* parent) {
    QWidget* widget = create_widget(spec, parent);
    widget->setObjectName(QString::fromLatin1(spec.name));
    apply_font(*widget, spec.font);
    apply_colours(*widget, spec.text_colour, spec.background);
    apply_border(*widget, spec.sunken_border);
    const PixelRect pixels = to_pixels(spec.rect);
    widget->setGeometry(pixels.x, pixels.y, pixels.width, pixels.height);
    return widget;
}
