// The version resource of ovarel.exe (ui/ovarel.rc), compiled into this program
// as into the window's: Explorer's properties of the file show the project's
// version, and the program has its icon.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

namespace {

std::vector<char> ownVersionInfo()
{
    // The buffer is wider than MAX_PATH because an executable can sit under a longer path. A
    // truncated path makes the call return the full buffer size, so the check below refuses that
    // length as well as zero.
    wchar_t self[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4)
        return {};
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(self, &ignored);
    // A size of zero gives an empty vector, the same answer as a failed read, so the test needs a
    // single check.
    std::vector<char> data(size);
    if (size == 0 || !::GetFileVersionInfoW(self, 0, size, data.data()))
        return {};
    return data;
}

std::wstring text(const std::vector<char> &info, const wchar_t *name)
{
    void *value = nullptr;
    UINT length = 0;
    // The strings are looked up under this one table key; a resource that stores them under
    // another key reads as "(none)".
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040C04E4\\") + name;
    if (!::VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
        return L"(none)";
    // For a string value the length counts the terminating null, which is dropped here so that
    // comparisons with plain literals hold.
    return std::wstring(static_cast<const wchar_t *>(value), length - 1);
}

std::wstring wide(const char *ascii)
{
    return std::wstring(ascii, ascii + std::char_traits<char>::length(ascii));
}

TEST(VersionResource, CarriesTheProjectsVersion)
{
    const std::vector<char> info = ownVersionInfo();
    ASSERT_FALSE(info.empty()) << "no version resource";
    void *value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    // Each version is packed into two DWORDs, two 16-bit parts apiece: 1.2.3 is 0x00010002 in the
    // high one and 0x00030000 in the low one, the fourth part being zero.
    for (const DWORD most : {fixed->dwFileVersionMS, fixed->dwProductVersionMS}) {
        EXPECT_EQ(HIWORD(most), OVAREL_PROJECT_MAJOR);
        EXPECT_EQ(LOWORD(most), OVAREL_PROJECT_MINOR);
    }
    for (const DWORD least : {fixed->dwFileVersionLS, fixed->dwProductVersionLS}) {
        EXPECT_EQ(HIWORD(least), OVAREL_PROJECT_PATCH);
        EXPECT_EQ(LOWORD(least), 0);
    }
    const std::wstring version = wide(OVAREL_PROJECT_VERSION ".0");
    EXPECT_EQ(text(info, L"FileVersion"), version);
    EXPECT_EQ(text(info, L"ProductVersion"), version);
    EXPECT_EQ(text(info, L"ProductName"), L"Ovarel");
}

TEST(VersionResource, CarriesTheIcon)
{
    EXPECT_NE(::FindResourceW(nullptr, L"MAINICON", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */),
              nullptr);
}

} // namespace
