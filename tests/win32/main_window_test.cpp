// The Win32 window in the test's own process, over the doubles, as the
// application builds it over the real session: the controls of the table,
// the run's controls, clicks, the lists, closing. Runs under Wine; no
// display is needed.

#include "catalogue_lines.h"
#include "holding_session.h"
#include "map_settings.h"
#include "procpack/package_format.h"
#include "recording_operator.h"
#include "runtime/codepage.h"
#include "recording_view.h"
#include "scripted_session.h"
#include "statements.h"
#include "temp_dir.h"
#include "upgrade/step_catalogue.h"
#include "win32/control_factory.h"
#include "win32/main_window.h"
#include "win32/window_startup.h"
#include "window/click_actions.h"
#include "window/control_table.h"
#include "window/w_db_upgrade.h"
#include "windowless_click.h"

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// One extra character leaves room for the terminator; resizing to the count copied drops it and
// any shortfall.
std::wstring text_of(HWND window) {
    std::wstring text(size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

// Same sizing as text_of, with the list box's LB_GETTEXTLEN and LB_GETTEXT for the line at index.
std::wstring line_of(HWND list, int index) {
    std::wstring line(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0)) + 1, L'\0');
    line.resize(size_t(SendMessageW(list, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(line.data()))));
    return line;
}

// A UTF-16 unit never takes more than three UTF-8 bytes (a surrogate pair takes four for two
// units), so wide.size() * 3 is enough; the result is cut to the bytes written.
std::string utf8_of(const std::wstring& wide) {
    std::string out(wide.size() * 3, '\0');
    out.resize(size_t(WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), int(out.size()), nullptr, nullptr)));
    return out;
}

// Every bit of style must be set, so a combined mask passes only when each bit is present.
bool has_style(HWND window, LONG style) { return (GetWindowLongW(window, GWL_STYLE) & style) == style; }

// Dispatches this thread's messages until `done`; false when five seconds pass first.
bool pump_until(const std::function<bool()>& done) {
    // The deadline is fixed once, so slow iterations still end within five seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        MSG message;
        // Drains the whole queue before each wait, so every posted message is dispatched before
        // done() is checked again.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // With no handles this waits up to 10 ms or until new input arrives, so the loop neither
        // spins nor misses a message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// Draws a control into a bitmap of its size with `draw`, and looks for red
// among the pixels.
bool drawn_in_red(HWND control, const std::function<void(HDC, const RECT&)>& draw) {
    RECT box{};
    GetClientRect(control, &box);
    // The memory DC and bitmap are made compatible with the control's own DC, so the drawing uses
    // the screen's pixel format.
    HDC screen = GetDC(control);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, box.right, box.bottom);
    // The previous object is kept so the bitmap can be selected out again before it is deleted.
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    draw(dc, box);
    bool red = false;
    for (int y = 0; y < box.bottom && !red; ++y)
        for (int x = 0; x < box.right && !red; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            // Red means a red channel above 200 and green and blue below 80, so near-red pixels
            // also count; the loops stop at the first one.
            red = GetRValue(pixel) > 200 && GetGValue(pixel) < 80 && GetBValue(pixel) < 80;
        }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(control, screen);
    return red;
}

// The status line as the window draws it (owner-drawn).
bool status_in_red(HWND window, HWND status) {
    // Sends WM_DRAWITEM to the parent as the system does for an owner-drawn static, so the
    // window's own drawing code paints the whole status into the memory DC.
    return drawn_in_red(status, [&](HDC dc, const RECT& box) {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.CtlID = UINT(GetDlgCtrlID(status));
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = status;
        item.hDC = dc;
        item.rcItem = box;
        SendMessageW(window, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    });
}

// The reference data points to the WPARAM to fill; every message still goes on to DefSubclassProc,
// so the bar behaves as before.
LRESULT CALLBACK record_state(HWND bar, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR asked) {
    if (message == PBM_SETSTATE) *reinterpret_cast<WPARAM*>(asked) = wparam;
    return DefSubclassProc(bar, message, wparam, lparam);
}

// What the window asks of its bar. A themed bar shows a failure by its error
// state, an unthemed one by its bar colour. Wine draws neither (its bar keeps
// the theme's colour) and answers PBM_GETSTATE with the normal state whatever
// was asked, so the state is watched on its way in.
class BarWatch {
public:
    // Subclass id 2 and the address of asked_ tie the bar to this object; copying is deleted
    // because a copy would leave the subclass writing into the original.
    explicit BarWatch(HWND bar) : bar_(bar) { SetWindowSubclass(bar_, record_state, 2, reinterpret_cast<DWORD_PTR>(&asked_)); }
    // Removing the subclass keeps record_state from writing into a destroyed BarWatch.
    ~BarWatch() { RemoveWindowSubclass(bar_, record_state, 2); }
    BarWatch(const BarWatch&) = delete;
    BarWatch& operator=(const BarWatch&) = delete;

    // position and maximum are the raw answers to PBM_GETPOS and PBM_GETRANGE with FALSE, which
    // asks for the high limit.
    struct State {
        LRESULT position, maximum;
        bool error;  // the error state asked for, and the bar colour red
        bool operator==(const State&) const = default;
    };

    State state() const {
        // The bar colour must be exactly RGB(255, 0, 0); any other shade counts as not red.
        const bool red = COLORREF(SendMessageW(bar_, PBM_GETBARCOLOR, 0, 0)) == RGB(255, 0, 0);
        return {SendMessageW(bar_, PBM_GETPOS, 0, 0), SendMessageW(bar_, PBM_GETRANGE, FALSE, 0),
                asked_ == PBST_ERROR && red};
    }

private:
    HWND bar_;
    // Starts at PBST_NORMAL, so a bar never told its state reports no error.
    WPARAM asked_ = PBST_NORMAL;
};

// Counts each WM_PAINT into the int at the reference data and passes the message on.
LRESULT CALLBACK count_paints(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR paints) {
    if (message == WM_PAINT) ++*reinterpret_cast<int*>(paints);
    return DefSubclassProc(window, message, wparam, lparam);
}

// Members are built in declaration order: the transcript before the session and operator, the
// window before w, and the window's handle before bar looks up the progress bar in it.
struct Win32Window : ::testing::Test {
    Transcript transcript;
    ScriptedSession sqlca{transcript};
    RecordingOperator ops{transcript};
    MapSettings settings;
    std::vector<std::string> clicks;  // names of the click actions that ran
    MainWindow window{GetModuleHandleW(nullptr), ops, recording_actions()};
    w_db_upgrade w{sqlca, window, settings};
    BarWatch bar{GetDlgItem(window.handle(), control_id("hpb_progress"))};

    // Attached only here, once both the window and w exist.
    Win32Window() { window.attach(w); }
    // A closed window leaves its quit message for the next test otherwise.
    ~Win32Window() override {
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    ClickActions recording_actions() {
        // Each action records its name, marked when called with a different w_db_upgrade, and ends
        // at once with ActionEnd{}.
        const auto record = [this](std::string name) {
            return [this, name](w_db_upgrade& called) {
                clicks.push_back(&called == &w ? name : name + " on another window");
                return ActionEnd{};
            };
        };
        return {record("cb_1"), record("cb_put"), record("cb_get")};
    }

    // Looks the control up by its table name; it is null once the window is gone.
    HWND control(const char* name) const { return GetDlgItem(window.handle(), control_id(name)); }

    // The start as the application runs it, up to the posted connection.
    void open(bool is_development_run) {
        // The first wait lasts until the session writes its first transcript line, the connect;
        // the second until that posted action has finished.
        open_main_window(window, is_development_run);
        ASSERT_TRUE(pump_until([this] { return !transcript.lines().empty(); }));
        ASSERT_TRUE(pump_until([this] { return !window.action_running(); }));
    }

    // IsWindowVisible is also false for a control whose parent window is hidden.
    std::set<std::string> visible_controls() const {
        std::set<std::string> names;
        for (const ControlSpec& spec : control_table())
            if (IsWindowVisible(control(spec.name))) names.insert(spec.name);
        return names;
    }

    // Reads the control's font from WM_GETFONT into a LOGFONTW for its face, height, weight and
    // character set.
    LOGFONTW font_of(const char* name) const {
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control(name), WM_GETFONT, 0, 0)), sizeof font, &font);
        return font;
    }
};

// The operator's set is 13 controls; kAllControls adds cb_get, cb_put, lb_1 and cbx_proc for 17.
const std::set<std::string> kOperatorControls{"st_8", "st_7", "gb_1", "st_4", "st_3",      "st_5",        "st_1",
                                              "st_2", "lb_2", "cb_1", "cb_2", "st_status", "hpb_progress"};
const std::set<std::string> kAllControls{"st_8",   "st_7",   "gb_1", "st_4",     "st_3",      "st_5",
                                         "st_1",   "st_2",   "lb_2", "cb_1",     "cb_2",      "cb_get",
                                         "cb_put", "lb_1",   "cbx_proc", "st_status", "hpb_progress"};

TEST_F(Win32Window, ShowsTheTextsOfItsControlsAndTitle) {
    // In the control text "&&" shows one ampersand and "&U" marks U as the access key that the
    // test at 590 uses.
    const std::vector<std::pair<const char*, const wchar_t*>> texts{
        {"st_8", L"专卖店管理系统"},
        {"st_5", L"升级数据库之前，其他电脑不要进行业务操作，升级完后在重新进入软件"},
        {"st_3", L"2021-06-15"},
        {"cb_1", L"数据库升级(&U)"},
        {"cb_2", L"退出(&E)"},
        {"cbx_proc", L"Proc&&Trigger"},
        {"st_7", L""},
    };
    for (const auto& [name, text] : texts) EXPECT_EQ(text_of(control(name)), text) << name;
    EXPECT_EQ(text_of(window.handle()), L"专卖店软件数据库升级");
}

TEST_F(Win32Window, HasTheFrameOfAFixedDialogWindow) {
    EXPECT_TRUE(has_style(window.handle(), WS_CAPTION | WS_SYSMENU | WS_THICKFRAME));
    EXPECT_FALSE(has_style(window.handle(), WS_MINIMIZEBOX));
    EXPECT_FALSE(has_style(window.handle(), WS_MAXIMIZEBOX));
    for (const char* sunken : {"st_7", "lb_1", "lb_2"})
        EXPECT_TRUE(GetWindowLongW(control(sunken), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) << sunken;
}

// No attempt to pump here; open already waited for the connect to finish.
TEST_F(Win32Window, NormalRunShowsTheOperatorsControlsOnly) {
    open(/*is_development_run=*/false);
    EXPECT_TRUE(IsWindowVisible(window.handle()));
    EXPECT_EQ(visible_controls(), kOperatorControls);
    EXPECT_EQ(SendMessageW(control("cbx_proc"), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(control("cb_1")));
    // Connected, and no work started yet.
    EXPECT_EQ(text_of(control("st_status")), L"");
    // Position 0 of a maximum of 1 with no error: the bar as it stands before any work.
    EXPECT_EQ(bar.state(), (BarWatch::State{0, 1, false}));
}

TEST_F(Win32Window, DevelopmentRunShowsEveryControl) {
    open(/*is_development_run=*/true);
    EXPECT_EQ(visible_controls(), kAllControls);
}

// Right after open_main_window returns the window is visible and nothing is in the transcript yet,
// so the connect only runs once messages are pumped.
TEST_F(Win32Window, ConnectsOnlyOnceTheWindowIsShown) {
    open_main_window(window, false);
    EXPECT_TRUE(IsWindowVisible(window.handle()));
    EXPECT_TRUE(transcript.lines().empty());
    ASSERT_TRUE(pump_until([this] { return !transcript.lines().empty(); }));
    EXPECT_EQ(transcript.lines().front(), "connect");
}

TEST_F(Win32Window, FailedConnectionShowsBothMessagesDisablesTheUpgradeButtonAndSaysSoInRed) {
    sqlca.refuse_connect("refused");
    open(false);
    // The button is disabled only after the connect has failed, so this waits for it.
    ASSERT_TRUE(pump_until([this] { return !IsWindowEnabled(control("cb_1")); }));
    EXPECT_EQ(transcript.lines(), (std::vector<std::string>{"connect", "beep",
                                                            "msgbox [Corvane商业管理软件] 不能连接到数据库！(错误信息：refused)",
                                                            "msgbox [Corvane商业管理软件] 不能连接到数据库"}));
    EXPECT_TRUE(IsWindowEnabled(control("cb_2")));
    EXPECT_EQ(text_of(control("st_status")), L"不能连接到数据库");
    EXPECT_TRUE(status_in_red(window.handle(), control("st_status")));
    // The error shows on the bar even though its position stayed at 0.
    EXPECT_EQ(bar.state(), (BarWatch::State{0, 1, true}));  // no work started
}

// Each click waits until its action is done, so the next click never meets one still running.
TEST_F(Win32Window, ForwardsEachButtonToItsAction) {
    open(/*is_development_run=*/true);
    for (const char* button : {"cb_1", "cb_put", "cb_get"}) {
        SendMessageW(control(button), BM_CLICK, 0, 0);
        ASSERT_TRUE(pump_until([this] { return !window.action_running(); }));
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"cb_1", "cb_put", "cb_get"}));
}

TEST_F(Win32Window, AccessKeysClickTheirButtons) {
    open(false);
    // Bit 29 of lParam is the context code, marking Alt as held for Alt+U.
    PostMessageW(window.handle(), WM_SYSCHAR, 'u', 1 << 29);  // Alt+U
    // The quit message is taken only when the queue has nothing else, so run_message_loop handles
    // the keystroke first and then returns.
    PostQuitMessage(0);
    run_message_loop(window);
    ASSERT_TRUE(pump_until([this] { return !window.action_running(); }));
    EXPECT_EQ(clicks, std::vector<std::string>{"cb_1"});
}

TEST_F(Win32Window, ExitButtonClosesTheWindow) {
    open(false);
    SendMessageW(control("cb_2"), BM_CLICK, 0, 0);
    // The window is already destroyed when SendMessageW returns, so its handle reads null at once.
    EXPECT_EQ(window.handle(), nullptr);
}

TEST_F(Win32Window, FollowsControlStatesSetByTheLogic) {
    open(true);
    // The changed states reach the real controls without pumping, as the checks right after show.
    w.change_controls([](Controls& controls) {
        controls.cb_put.enabled = false;
        controls.lb_1.visible = false;
        controls.cbx_proc_checked = false;
    });
    EXPECT_FALSE(IsWindowEnabled(control("cb_put")));
    EXPECT_FALSE(IsWindowVisible(control("lb_1")));
    EXPECT_EQ(SendMessageW(control("cbx_proc"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Win32Window, TickingTheCheckBoxTellsTheLogic) {
    open(true);
    SendMessageW(control("cbx_proc"), BM_CLICK, 0, 0);
    // The box starts checked, so one click leaves it unchecked in the logic's view.
    EXPECT_FALSE(w.controls().cbx_proc_checked);
}

TEST_F(Win32Window, ProgressLinesAppearAtTheTopOfLb2) {
    // Inserting at position 1 puts each line at the top, so the later line is read at index 0.
    w.lb_2.insert(1, to_ansi("p_sale.sql"));
    w.lb_2.insert(1, to_ansi("p_sale.sql完成"));
    HWND lb_2 = control("lb_2");
    ASSERT_EQ(SendMessageW(lb_2, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(line_of(lb_2, 0), L"p_sale.sql完成");
    EXPECT_EQ(line_of(lb_2, 1), L"p_sale.sql");
    // Scrolled across to the end of the longest line.
    EXPECT_GT(SendMessageW(lb_2, LB_GETHORIZONTALEXTENT, 0, 0), 0);
}

TEST_F(Win32Window, DirectoryListingReplacesTheItemsOfLb1) {
    TempDir scripts;
    scripts.write("b_proc.sql", "");
    scripts.write("A_proc.sql", "");
    scripts.write("notes.txt", "");
    w.lb_1.insert(1, "old");
    // Only the *.sql files replace the earlier "old" item; notes.txt is left out.
    w.lb_1.fill_from_directory(scripts.ansi(), "*.sql");
    HWND lb_1 = control("lb_1");
    ASSERT_EQ(SendMessageW(lb_1, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(line_of(lb_1, 0), L"A_proc.sql");
    EXPECT_EQ(line_of(lb_1, 1), L"b_proc.sql");
}

TEST_F(Win32Window, StacksTheControlsInListOrder) {
    std::vector<std::string> front_to_back;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT each one below it, so the names come front
    // to back.
    for (HWND child = GetWindow(window.handle(), GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        front_to_back.push_back(control_spec(GetDlgCtrlID(child))->name);
    EXPECT_EQ(front_to_back, (std::vector<std::string>{"lb_2", "st_5", "st_4", "st_8", "st_7", "cbx_proc", "lb_1", "cb_put",
                                                       "cb_get", "st_3", "st_2", "st_1", "cb_2", "cb_1", "gb_1",
                                                       "st_status", "hpb_progress"}));
}

// Layout units are not square, so each axis has its own factor; a control
// keeps its share of the window's width and height.
TEST_F(Win32Window, KeepsTheProportionsOfTheLayout) {
    RECT client{};
    GetClientRect(window.handle(), &client);
    // The layout is 2313 by 2024 units; for a client 771 pixels wide, across is 1/3, and lb_2's
    // left edge of 23 units is expected near 7.67 pixels.
    const double across = client.right / 2313.0;
    const double down = client.bottom / 2024.0;
    const std::vector<std::pair<const char*, RECT>> units{
        {"lb_2", {23, 1136, 23 + 2190, 1136 + 476}},
        {"st_8", {32, 88, 32 + 2171, 88 + 164}},
        {"cb_2", {1335, 1744, 1335 + 439, 1744 + 96}},
        {"cbx_proc", {663, 768, 663 + 466, 768 + 76}},
    };
    for (const auto& [name, expected] : units) {
        RECT pixels{};
        GetWindowRect(control(name), &pixels);
        // Screen coordinates of the control are mapped into the window's client coordinates, where
        // the layout's units are measured.
        MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&pixels), 2);
        // Left and top must be within one pixel; right and bottom are allowed half a pixel more.
        EXPECT_LE(std::abs(pixels.left - expected.left * across), 1.0) << name;
        EXPECT_LE(std::abs(pixels.right - expected.right * across), 1.5) << name;
        EXPECT_LE(std::abs(pixels.top - expected.top * down), 1.0) << name;
        EXPECT_LE(std::abs(pixels.bottom - expected.bottom * down), 1.5) << name;
    }
}

// A window moved to a screen of another scale: Windows suggests the frame,
// the window scales its controls and fonts.
TEST_F(Win32Window, TakesTheScaleOfAScreenItIsMovedTo) {
    RECT suggested{10, 20, 910, 820};
    // The wParam carries 144 DPI for both axes and lParam the rectangle the window is suggested to
    // take.
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    GetWindowRect(window.handle(), &frame);
    EXPECT_TRUE(EqualRect(&frame, &suggested));
    // The expected pixels come from the same to_pixels and Scaling helpers, at the new 144 DPI.
    const Scaling larger{144};
    const PixelRect expected = to_pixels(LayoutRect{23, 1136, 2190, 476});
    RECT pixels{};
    GetWindowRect(control("lb_2"), &pixels);
    MapWindowPoints(nullptr, window.handle(), reinterpret_cast<POINT*>(&pixels), 2);
    EXPECT_EQ(pixels.left, larger.pixels(expected.x));
    EXPECT_EQ(pixels.top, larger.pixels(expected.y));
    EXPECT_EQ(pixels.right - pixels.left, larger.pixels(expected.width));
    // The banner's 28-point font is recomputed for the new scale too.
    EXPECT_EQ(font_of("st_8").lfHeight, larger.font_height(28));
}

TEST_F(Win32Window, SetsTheFontsOfTheTableInTheChineseCharacterSet) {
    // Heights are compared at the screen's current scaling, not at a fixed DPI.
    const Scaling scaling = screen_scaling();
    const LOGFONTW banner = font_of("st_8");
    EXPECT_STREQ(banner.lfFaceName, L"隶书");
    EXPECT_EQ(banner.lfHeight, scaling.font_height(28));
    EXPECT_EQ(banner.lfCharSet, GB2312_CHARSET);
    const LOGFONTW date = font_of("st_3");
    EXPECT_STREQ(date.lfFaceName, L"宋体");
    EXPECT_TRUE(date.lfWeight == FW_BOLD && date.lfUnderline);
    const LOGFONTW check_box = font_of("cbx_proc");
    EXPECT_TRUE(check_box.lfWeight == FW_BOLD && check_box.lfHeight == scaling.font_height(9));
    // The upgrade button keeps the stock GUI font rather than one from the table.
    EXPECT_EQ(SendMessageW(control("cb_1"), WM_GETFONT, 0, 0),
              reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// A face without Chinese glyphs shows boxes; the prefix's font replacements
// and the character set make one with them stand in.
TEST_F(Win32Window, RendersChineseTextsInAFaceThatHasTheGlyphs) {
    // Each text is measured in its control's own font, selected into the control's DC.
    for (const char* name : {"st_8", "st_5", "cb_1"}) {
        HWND text_control = control(name);
        const std::wstring text = text_of(text_control);
        HDC dc = GetDC(text_control);
        const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(text_control, WM_GETFONT, 0, 0)));
        std::vector<WORD> glyphs(text.size());
        // GGI_MARK_NONEXISTING_GLYPHS makes each character the face lacks come back as 0xFFFF.
        GetGlyphIndicesW(dc, text.c_str(), int(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
        wchar_t face[LF_FACESIZE] = {};
        // The face actually chosen is kept only to name it in a failure message.
        GetTextFaceW(dc, LF_FACESIZE, face);
        SelectObject(dc, previous);
        ReleaseDC(text_control, dc);
        for (size_t i = 0; i < text.size(); ++i)
            EXPECT_NE(glyphs[i], 0xFFFF) << name << ": no glyph for character " << i << " in " << utf8_of(face);
    }
}

// One window over the real click actions and a session whose statement or
// login the test holds: an upgrade click from the last step, with neither
// script directory nor package, so that it ends in their messages.
struct Win32Run : ::testing::Test {
    // A HoldingSession lets the test hold a chosen statement or the login, while the window runs
    // the real click actions.
    Transcript transcript;
    HoldingSession sqlca{transcript};
    RecordingOperator ops{transcript};
    MapSettings settings;
    MainWindow window{GetModuleHandleW(nullptr), ops, window_click_actions()};
    w_db_upgrade w{sqlca, window, settings};
    BarWatch bar{GetDlgItem(window.handle(), control_id("hpb_progress"))};
    TempDir run_dir;

    Win32Run() {
        window.attach(w);
        // answer_upgrade scripts the session for the upgrade click.
        answer_upgrade(sqlca);
        // The run directory is a fresh temporary directory, so there is no db.dat in it unless a
        // test writes one.
        w.is_runpath = run_dir.path();
    }
    // Releasing any held statement first lets the running action end before the window and session
    // are destroyed.
    ~Win32Run() override {
        sqlca.release();
        pump_until([this] { return !window.action_running(); });
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    HWND control(const char* name) const { return GetDlgItem(window.handle(), control_id(name)); }
    std::wstring status() const { return text_of(control("st_status")); }
    // A zero timeout only polls, so pump_until keeps dispatching between tries.
    bool holding() { return sqlca.wait_until_holding(std::chrono::milliseconds(0)); }
};

// UTF-8 never needs more UTF-16 units than it has bytes, so utf8.size() units are enough.
std::wstring wide(const std::string& utf8) {
    std::wstring out(utf8.size(), L'\0');
    out.resize(size_t(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), int(out.size()))));
    return out;
}

// While the server works on one statement the window paints, counts the
// seconds and refuses to close, saying why; released, the click ends as
// without a window, and the window says in red what it could not do.
TEST_F(Win32Run, KeepsPaintingAndCountingWhileAStatementRuns) {
    // held is the statement to stop at; statements_of_step is how many statements the last step
    // has.
    const auto [held, statements_of_step] = last_step_statements();
    sqlca.hold(held);
    ShowWindow(window.handle(), SW_SHOW);
    SendMessageW(control("cb_1"), BM_CLICK, 0, 0);
    ASSERT_TRUE(pump_until([this] { return holding(); }));
    // For a step of N statements the status reads as the final marker's step with statement 1 of
    // N.
    const std::wstring unit = wide("升级步骤 " + std::string(shipped_catalogue().final_marker()) + "：第 1/" + std::to_string(statements_of_step) + " 条语句");
    ASSERT_TRUE(pump_until([&] { return status() == unit; }));
    int paints = 0;
    // Paints are counted only across the two second marks, while the statement is held.
    SetWindowSubclass(control("st_status"), count_paints, 1, reinterpret_cast<DWORD_PTR>(&paints));
    EXPECT_TRUE(pump_until([&] { return status() == unit + wide("（已用 1 秒）"); })) << utf8_of(status());
    EXPECT_TRUE(pump_until([&] { return status() == unit + wide("（已用 2 秒）"); })) << utf8_of(status());
    RemoveWindowSubclass(control("st_status"), count_paints, 1);
    EXPECT_GT(paints, 0);
    // While the first statement is held the bar stands at 1 of statements_of_step.
    EXPECT_EQ(SendMessageW(control("hpb_progress"), PBM_GETPOS, 0, 0), 1);
    EXPECT_EQ(SendMessageW(control("hpb_progress"), PBM_GETRANGE, FALSE, 0), statements_of_step);
    // The close is refused during a run: the window stays, stays visible, and the status asks to
    // wait.
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    ASSERT_NE(window.handle(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window.handle()));
    EXPECT_EQ(status(), L"正在升级，请等待完成后再退出。");
    EXPECT_FALSE(status_in_red(window.handle(), control("st_status")));

    // Released, the click runs on to its end, where the missing script directory and db.dat make
    // the status red.
    sqlca.release();
    ASSERT_TRUE(pump_until([this] { return !window.action_running(); }));
    EXPECT_EQ(transcript.lines(), transcript_without_a_window());
    EXPECT_EQ(status(), L"升级未全部完成：找不到脚本目录，没有 db.dat");
    EXPECT_TRUE(status_in_red(window.handle(), control("st_status")));
    // Every statement ran; what failed came after.
    EXPECT_EQ(bar.state(), (BarWatch::State{statements_of_step, statements_of_step, true}));
    // With no action running the close now destroys the window.
    SendMessageW(window.handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window.handle(), nullptr);
}

// Every script and entry went through: the window's own colours.
TEST_F(Win32Run, AWholeUpgradeEndsSayingSoOverAFullBar) {
    TempDir install_dir;
    install_dir.write("32k/a.sql", "print 'a'\r\nGO\r\n");
    // The PATH setting points the click at the install directory, whose 32k folder holds one
    // script.
    settings.values["PATH"] = install_dir.ansi();
    // A db.dat with one procedure script is put in the run directory, so nothing the upgrade needs
    // is missing.
    run_dir.write("db.dat", write_package({{"pr_MS_a.sql", "drop procedure pr_a\r\ngo\r\ncreate procedure pr_a\r\nas\r\n"
                                                           "begin\r\nselect 1\r\nend"}}));
    SendMessageW(control("cb_1"), BM_CLICK, 0, 0);
    ASSERT_TRUE(pump_until([this] { return !window.action_running(); }));
    EXPECT_EQ(status(), L"升级完成");
    EXPECT_FALSE(status_in_red(window.handle(), control("st_status")));
    const BarWatch::State end = bar.state();
    // A whole run leaves the bar at its maximum without the error state.
    EXPECT_EQ(end, (BarWatch::State{end.maximum, end.maximum, false}));
    EXPECT_GT(end.maximum, 1);
}

// Nothing has changed while the window logs in, and a login may take its
// whole timeout: the exit button ends the program there.
TEST_F(Win32Run, ExitButtonEndsTheProgramDuringTheConnectOnOpen) {
    // The login is held, so the connect never finishes during this test.
    sqlca.hold_connect();
    bool ended = false;
    // The program end is replaced so the test sees it instead of the process exiting.
    window.set_program_end([&] { ended = true; });
    open_main_window(window, false);
    ASSERT_TRUE(pump_until([this] { return holding(); }));
    ASSERT_TRUE(pump_until([this] { return status() == L"正在连接数据库 shop（数据库 pos）"; }));
    // The exit click ends the program at once, while the connect is still held.
    SendMessageW(control("cb_2"), BM_CLICK, 0, 0);
    EXPECT_TRUE(ended);
}

}  // namespace
