#include "common/http/http_log.h"

#include "common/log/logger.h"

namespace ZTV::HttpLog {

void write(const char* sourceFile, int line, int flags, const QString& text)
{
    if (Logger* logger = Logger::global())
        logger->log(sourceFile, line, flags, text);
}

} // namespace ZTV::HttpLog
