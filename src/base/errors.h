#pragma once
// Errors that end a command: file, conversion and printer errors. They are
// caught at the top of each command handler and shown to the user (an error
// box in the manager, a line on stderr in the command line).

#include <QString>
#include <stdexcept>

class EAppError : public std::runtime_error {
public:
    explicit EAppError(const QString &message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

// A file could not be read or written.
class EFileError : public EAppError {
public:
    using EAppError::EAppError;
};

// A text could not be converted into the number a register record needs.
class EConvertError : public EAppError {
public:
    using EAppError::EAppError;
};
