// A program for the shell test to start: writes its working folder and the
// arguments Windows split its command line into to the file named by its
// first argument, as UTF-16 with a NUL after each. No Qt, so that nothing
// but the system's own splitting stands between the test and the result.

#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <string>

int main()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv || count < 2)
        return 2;
    std::wstring out(MAX_PATH * 4, L'\0');
    out.resize(GetCurrentDirectoryW(static_cast<DWORD>(out.size()), out.data()));
    out += L'\0';
    for (int i = 2; i < count; ++i) {
        out += argv[i];
        out += L'\0';
    }
    const HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    WriteFile(file, out.data(), static_cast<DWORD>(out.size() * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
    LocalFree(argv);
    return 0;
}
