#include "platform/text/windows_text.h"
#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace text::win {

namespace {
constexpr UINT kCodePage = 1252;
}

std::wstring widen(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int n = MultiByteToWideChar(kCodePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(kCodePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

std::string narrow(std::wstring_view wide, bool* lossless) {
  if (lossless) *lossless = true;
  if (wide.empty()) return {};
  BOOL replaced = FALSE;
  const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, "?", nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), bytes.data(), n,
                      "?", &replaced);
  if (lossless) *lossless = !replaced;
  return bytes;
}

}  // namespace text::win

#endif
