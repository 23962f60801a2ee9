/*
 * Pictures a window by copying its screen rectangle, frame included, into a BMP file.
 * capture_window gets the rectangle and the screen DC. read_pixels copies that area into a memory
 * bitmap and reads it back as 24-bit rows. write_bmp then puts the file and info headers in front.
 * The screen DC is released before the file is written, and no file is written when the read
 * fails.
 */
#include "screen_capture.h"

#include <cstdio>
#include <vector>

namespace {

// The bitmap's rows bottom-up, each padded to four bytes, as a BMP file holds them.
bool read_pixels(HDC screen, const RECT& area, BITMAPINFOHEADER& header, std::vector<BYTE>& pixels) {
    // Both are positive, since capture_window rejects an empty or inverted rectangle.
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    const HGDIOBJ previous = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY) != FALSE;
    // The bitmap is deselected before GetDIBits, which requires that it is not selected into any
    // device context.
    SelectObject(memory, previous);
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A positive height means bottom-up rows, as a BMP file stores them.
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Each row is rounded up to a multiple of four bytes: a width of 101 gives 303 bytes, then 306
    // & ~3 = 304.
    const int stride = (width * 3 + 3) & ~3;
    pixels.assign(size_t(stride) * size_t(height), 0);
    // GetDIBits returns the number of rows copied, so only the full height counts as read. It is
    // skipped when BitBlt failed.
    const bool read = copied && GetDIBits(memory, bitmap, 0, UINT(height), pixels.data(),
                                          reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    header.biSizeImage = DWORD(pixels.size());
    return read;
}

bool write_bmp(const wchar_t* path, const BITMAPINFOHEADER& header, const std::vector<BYTE>& pixels) {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers directly (14 + 40 = 54 bytes), because 24-bit data has no
    // colour table.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = DWORD(file.bfOffBits + pixels.size());
    FILE* out = _wfopen(path, L"wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&header, sizeof header, 1, out) == 1 &&
                         std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    // The file is closed even after a failed write. Either failure makes the result false.
    return std::fclose(out) == 0 && written;
}

}  // namespace

bool capture_window(HWND window, const wchar_t* bmp_path) {
    RECT area{};
    // GetWindowRect gives screen coordinates that include the frame, which is what BitBlt copies
    // from the screen DC.
    if (!GetWindowRect(window, &area) || area.right <= area.left || area.bottom <= area.top) return false;
    HDC screen = GetDC(nullptr);
    BITMAPINFOHEADER header{};
    std::vector<BYTE> pixels;
    const bool read = read_pixels(screen, area, header, pixels);
    ReleaseDC(nullptr, screen);
    return read && write_bmp(bmp_path, header, pixels);
}
