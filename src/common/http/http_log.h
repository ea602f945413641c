#pragma once

#include <QString>

namespace ZTV::HttpLog {

// Categories of the log tag "http".
constexpr int kServer = 4;
constexpr int kConnection = 5;

constexpr int kFatal = static_cast<int>(0x80000000u);
constexpr int kError = 0x40000000;
constexpr int kWarning = 0x20000000;
constexpr int kDetail = 0x08000000;
constexpr int kInformation = 0x04000000;

void write(const char* sourceFile, int line, int flags, const QString& text);

} // namespace ZTV::HttpLog

#define ZTV_HTTP_LOG(flags, text) ::ZTV::HttpLog::write(__FILE__, __LINE__, (flags), (text))
