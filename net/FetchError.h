// A page that could not be read: the transfer failed, timed out or was refused.
#pragma once

#include <QString>

#include <stdexcept>

class FetchError : public std::runtime_error {
public:
    explicit FetchError(const QString& reason) : std::runtime_error(reason.toStdString()) {}
};
