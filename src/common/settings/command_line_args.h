#pragma once

#include <QRect>
#include <QStringList>

namespace ZTV {

/// The program's argument list as a working list that each take operation shrinks. An option word counts only
/// when all its values follow it; a value that is no number reads as 0.
class CommandLineArgs {
public:
    explicit CommandLineArgs(QStringList arguments) : arguments_(std::move(arguments)) {}

    bool takeFlag(const QString& word);
    bool takeInt(const QString& word, int& value);
    bool takeInts2(const QString& word, int& first, int& second);
    bool takeInts4(const QString& word, int& a, int& b, int& c, int& d);
    bool takeFloat(const QString& word, float& value);
    bool takeString(const QString& word, QString& value);
    bool takeStrings2(const QString& word, QString& first, QString& second);
    bool takeRect(const QString& word, QRect& rect);

    const QStringList& remaining() const { return arguments_; }

private:
    /// The values after the first occurrence of word that has count values behind it; empty when none.
    bool take(const QString& word, int count, QStringList& values);

    QStringList arguments_;
};

} // namespace ZTV
