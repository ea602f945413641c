#include "common/settings/command_line_args.h"

namespace ZTV {

bool CommandLineArgs::take(const QString& word, int count, QStringList& values)
{
    for (int i = 0; i + count < arguments_.size(); ++i) {
        if (arguments_[i] != word)
            continue;
        values = arguments_.mid(i + 1, count);
        arguments_.erase(arguments_.begin() + i, arguments_.begin() + i + 1 + count);
        return true;
    }
    return false;
}

bool CommandLineArgs::takeFlag(const QString& word)
{
    QStringList values;
    return take(word, 0, values);
}

bool CommandLineArgs::takeInt(const QString& word, int& value)
{
    QStringList values;
    if (!take(word, 1, values))
        return false;
    value = values[0].toInt();
    return true;
}

bool CommandLineArgs::takeInts2(const QString& word, int& first, int& second)
{
    QStringList values;
    if (!take(word, 2, values))
        return false;
    first = values[0].toInt();
    second = values[1].toInt();
    return true;
}

bool CommandLineArgs::takeInts4(const QString& word, int& a, int& b, int& c, int& d)
{
    QStringList values;
    if (!take(word, 4, values))
        return false;
    a = values[0].toInt();
    b = values[1].toInt();
    c = values[2].toInt();
    d = values[3].toInt();
    return true;
}

bool CommandLineArgs::takeFloat(const QString& word, float& value)
{
    QStringList values;
    if (!take(word, 1, values))
        return false;
    value = values[0].toFloat();
    return true;
}

bool CommandLineArgs::takeString(const QString& word, QString& value)
{
    QStringList values;
    if (!take(word, 1, values))
        return false;
    value = values[0];
    return true;
}

bool CommandLineArgs::takeStrings2(const QString& word, QString& first, QString& second)
{
    QStringList values;
    if (!take(word, 2, values))
        return false;
    first = values[0];
    second = values[1];
    return true;
}

bool CommandLineArgs::takeRect(const QString& word, QRect& rect)
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (!takeInts4(word, x, y, width, height))
        return false;
    rect = QRect(x, y, width, height);
    return true;
}

} // namespace ZTV
