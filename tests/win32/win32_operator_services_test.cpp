#include "win32/win32_operator_services.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// The pointer stays busy through nested stretches and comes back as it was.
TEST(Win32OperatorServices, BusyPointerShowsTheWaitCursorAndRestoresThePrevious) {
    Win32OperatorServices services;
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    SetCursor(arrow);
    {
        const BusyPointer outer(services);
        EXPECT_EQ(GetCursor(), wait);
        {
            const BusyPointer inner(services);
            EXPECT_EQ(GetCursor(), wait);
        }
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
