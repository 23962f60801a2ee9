// Settings from the registry through its 32-bit view, where the 32-bit retail
// software writes them, on a key of the test's own in the Wine prefix. Run
// under code page 936 and again under 1252: the values read the same.

#include "runtime/codepage.h"
#include "runtime/registry_settings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

namespace {

// Key path under HKEY_LOCAL_MACHINE; the fixture hands RegistrySettings the same path as a narrow
// string, and that must stay in step with this one.
const wchar_t* const kKey = L"SOFTWARE\\dbup_registry_test";

// Values under HKEY_LOCAL_MACHINE\kKey, written in the view asked for; the
// key goes from both views with the object.
class TestKey {
public:
    TestKey() = default;
    // Deletes the key from both registry views, because the 32-bit and 64-bit views hold separate
    // keys and one test writes to each. The results are ignored, so a view that was never written
    // costs nothing.
    ~TestKey() {
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, 0);
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY, 0);
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    // The size counts the terminating null: L"shop" is five wide characters, ten bytes, and an
    // empty string still writes two.
    void set_string(REGSAM view, const wchar_t* name, const std::wstring& value) const {
        set(view, name, REG_SZ, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
    }
    void set_number(REGSAM view, const wchar_t* name, DWORD value) const {
        set(view, name, REG_DWORD, &value, sizeof value);
    }

private:
    // ASSERT_EQ inside this void helper returns only from the helper. The test goes on with the
    // value unwritten, and a later read then sees "unchanged".
    static void set(REGSAM view, const wchar_t* name, DWORD type, const void* data, std::size_t size) {
        HKEY key = nullptr;
        // The view flag is ORed into the access mask to choose the view, and the key is created
        // when absent.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), DWORD(size)), ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

struct RegistrySettingsTest : ::testing::Test {
    TestKey key;
    RegistrySettings settings{"SOFTWARE\\dbup_registry_test"};

    // The value read, or "unchanged" when the target was left alone; the
    // result of read() must agree.
    std::string read(const std::string& name) const {
        // The sentinel makes a value of exactly "unchanged" indistinguishable from an untouched
        // target, so no test stores that text.
        std::string target = "unchanged";
        const bool found = settings.read(name, target);
        // Holds read() to its contract of returning true only when it wrote the target.
        EXPECT_EQ(found, target != "unchanged") << name;
        return target;
    }
};

// Zero or negative times gives an empty string.
std::string repeated(const std::string& utf8, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += utf8;
    return out;
}

TEST_F(RegistrySettingsTest, StringValuesOfThe32BitViewArriveAsGbk) {
    key.set_string(KEY_WOW64_32KEY, L"SERVERNAME", L"shop\\SQLEXPRESS");
    key.set_string(KEY_WOW64_32KEY, L"DATABASE", L"门店库");
    key.set_string(KEY_WOW64_32KEY, L"PATH", L"D:\\零售软件");
    key.set_string(KEY_WOW64_32KEY, L"EMPTY", L"");
    key.set_string(KEY_WOW64_32KEY, L"LONG", std::wstring(600, L'库'));

    EXPECT_EQ(read("SERVERNAME"), "shop\\SQLEXPRESS");
    // The expected bytes are spelled out rather than built with to_ansi, so this line pins the
    // exact bytes that arrive.
    EXPECT_EQ(read("DATABASE"), "\xC3\xC5\xB5\xEA\xBF\xE2");
    EXPECT_EQ(read("PATH"), to_ansi("D:\\零售软件"));
    EXPECT_EQ(read("EMPTY"), "");
    const std::string long_value = read("LONG");
    // 600 characters arrive as 1200 bytes, two per character. The size is checked before the
    // content.
    EXPECT_EQ(long_value.size(), 1200u);
    // Written with EXPECT_TRUE so that a mismatch does not print both 1200-byte strings.
    EXPECT_TRUE(long_value == to_ansi(repeated("库", 600)));
}

TEST_F(RegistrySettingsTest, PathValueKeepsACharacterThatGbkLacks) {
    key.set_string(KEY_WOW64_32KEY, L"PATH", L"D:\\零售\uD55C");

    std::filesystem::path path;
    // read_path keeps the wide text, so the character missing from the narrow code page survives,
    // while read() gives '?' in its place.
    ASSERT_TRUE(settings.read_path("PATH", path));
    EXPECT_EQ(path.wstring(), L"D:\\零售\uD55C");
    EXPECT_EQ(read("PATH"), to_ansi("D:\\零售?"));
    // ODBC_DRIVER is never written, so read_path returns false.
    EXPECT_FALSE(settings.read_path("ODBC_DRIVER", path));
}

TEST_F(RegistrySettingsTest, WhatIsNotAStringOfThe32BitViewLeavesTheTargetUnchanged) {
    key.set_string(KEY_WOW64_64KEY, L"SERVERNAME", L"64-bit view only");
    key.set_number(KEY_WOW64_32KEY, L"DATABASE", 7);
    key.set_string(KEY_WOW64_32KEY, L"PATH", L"present");

    // Each of these returns false without touching the target: a value present only in the 64-bit
    // view, a DWORD, and a name never written.
    EXPECT_EQ(read("SERVERNAME"), "unchanged");
    EXPECT_EQ(read("DATABASE"), "unchanged");
    EXPECT_EQ(read("ODBC_DRIVER"), "unchanged");
    EXPECT_EQ(read("PATH"), "present");

    std::string target = "unchanged";
    // Called directly because the fixture's read() is tied to the test's own key.
    EXPECT_FALSE(RegistrySettings("SOFTWARE\\dbup_no_such_key").read("PATH", target));
    EXPECT_EQ(target, "unchanged");
}

TEST_F(RegistrySettingsTest, AKeyThatIsNotThereIsNamedAndOneThatIsIsNot) {
    key.set_string(KEY_WOW64_32KEY, L"SERVERNAME", L"shop");

    EXPECT_EQ(settings.problem(), "");
    // origin names the key and the view even for a value that was never written.
    EXPECT_EQ(settings.origin("DATABASE"), "registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\dbup_registry_test (32-bit view)");
    EXPECT_EQ(RegistrySettings("SOFTWARE\\dbup_no_such_key").problem(),
              "registry key HKEY_LOCAL_MACHINE\\SOFTWARE\\dbup_no_such_key (32-bit view): not found or cannot be read");
}

}  // namespace
