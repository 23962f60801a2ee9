/*
 * Holds the window's fixed layout: seventeen ControlSpec entries and one WindowSpec, built at
 * compile time from small font and paint helpers and handed out by control_table and window_spec.
 * Front ends create each control from its entry, find it by name, and convert its layout-unit
 * rectangle with to_pixels.
 */
#include "window/control_table.h"

namespace {

// A null family and 0 points leave the toolkit's default font in place; the command buttons and
// the progress bar use it.
constexpr FontSpec kDefaultFont{nullptr, 0, false, false, false};
// Bold and underline default to false, and fixed pitch is always false here, so only kBannerFont
// sets that flag.
constexpr FontSpec simsun(int points, bool bold = false, bool underline = false) {
    return {"宋体", points, bold, underline, false};
}
// The banner title asks for a fixed-pitch calligraphic face.
constexpr FontSpec kBannerFont{"隶书", 28, false, false, true};

// For the inherited and button-face sources the channels are set to zero; the source alone says
// where the colour comes from.
constexpr Paint kInherited{Paint::Source::inherited, 0, 0, 0};
constexpr Paint kButtonFace{Paint::Source::button_face, 0, 0, 0};
// Only this helper yields Source::rgb, so kLightBlue, for example, is Source::rgb with channels
// 166, 202 and 240.
constexpr Paint rgb(int red, int green, int blue) { return {Paint::Source::rgb, red, green, blue}; }
constexpr Paint kRed = rgb(255, 0, 0);
constexpr Paint kBlue = rgb(0, 0, 255);
constexpr Paint kLightBlue = rgb(166, 202, 240);

using K = ControlKind;

// clang-format off
constexpr ControlSpec kControls[] = {
//   name        kind               text                 x     y     width height  font                      text colour  background  sunken
    {"lb_2",     K::list_box,       "",                  {23,   1136, 2190, 476},  simsun(10),               kInherited,  kInherited, true},
    {"st_5",     K::static_text,    "升级数据库之前，其他电脑不要进行业务操作，升级完后在重新进入软件",
                                                         {187,  448,  1915, 52},   simsun(10),               kRed,        kInherited, false},
    {"st_4",     K::static_text,    "更新日期：",        {1367, 380,  302,  52},   simsun(10),               kRed,        kInherited, false},
    {"st_8",     K::static_text,    "专卖店管理系统",    {32,   88,   2171, 164},  kBannerFont,              kBlue,       kLightBlue, false},
    {"st_7",     K::static_text,    "",                  {18,   4,    2194, 312},  simsun(11),               kInherited,  kLightBlue, true},
    {"cbx_proc", K::check_box,      "Proc&&Trigger",     {663,  768,  466,  76},   simsun(9, true),          kInherited,  kButtonFace, false},
    {"lb_1",     K::list_box,       "",                  {1335, 596,  846,  476},  simsun(10),               kInherited,  kInherited, true},
    {"cb_put",   K::command_button, "put",               {366,  764,  288,  92},   kDefaultFont,             kInherited,  kInherited, false},
    {"cb_get",   K::command_button, "get",               {64,   764,  288,  92},   kDefaultFont,             kInherited,  kInherited, false},
    {"st_3",     K::static_text,    "2021-06-15",        {1719, 380,  457,  52},   simsun(10, true, true),   kRed,        kInherited, false},
    {"st_2",     K::static_text,    "运行本程序前，请先备份数据库！",
                                                         {178,  644,  905,  52},   simsun(10),               kInherited,  kInherited, false},
    {"st_1",     K::static_text,    "此程序把用户数据库升级到最新版本，并保留其原有数据。",
                                                         {187,  544,  1559, 52},   simsun(10),               kInherited,  kInherited, false},
    {"cb_2",     K::command_button, "退出(&E)",          {1335, 1744, 439,  96},   kDefaultFont,             kInherited,  kInherited, false},
    {"cb_1",     K::command_button, "数据库升级(&U)",    {91,   1744, 439,  96},   kDefaultFont,             kInherited,  kInherited, false},
    {"gb_1",     K::group_box,      "",                  {23,   320,  2194, 804},  simsun(10),               kInherited,  kInherited, false},
    {"st_status", K::static_text,   "",                  {23,   1624, 2190, 52},   simsun(10),               kInherited,  kInherited, false},
    {"hpb_progress", K::progress_bar, "",                {23,   1684, 2190, 44},   kDefaultFont,             kInherited,  kInherited, false},
};
// clang-format on

constexpr WindowSpec kWindow{"专卖店软件数据库升级", 2313, 2024, rgb(206, 207, 206)};

}  // namespace

// The array converts to a span of all seventeen entries in the order listed, which is also their
// stacking order from front to back. In texts such as "Proc&&Trigger" the doubled ampersand shows
// one "&", while a single one, as in the cb_1 and cb_2 labels, marks an access key.
std::span<const ControlSpec> control_table() { return kControls; }

// The size is in layout units; through to_pixels, 2313 across gives round(529.677) = 530 and 2024
// down gives 506 logical pixels.
const WindowSpec& window_spec() { return kWindow; }
