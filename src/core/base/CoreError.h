#pragma once
// The error every core routine raises. Its message is the Chinese text a user sees
// after "出错：" (the window or the command-line tool adds the prefix).
#include <QString>
#include <stdexcept>

class CoreError : public std::runtime_error {
public:
    explicit CoreError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
