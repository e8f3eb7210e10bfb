#pragma once

#if defined(_WIN32)
#include <qt_windows.h>
#endif

// Whether the Windows tests run under Wine, for the few things that Wine does otherwise than Windows.
inline bool UnderWine() {
#if defined(_WIN32)
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}
