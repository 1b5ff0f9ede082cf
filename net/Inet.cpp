/*
 * Runs a blocking GET and returns its final status and decoded body.
 */
#include "net/Inet.h"

#include "net/Fetch.h"

Inet::Reply Inet::get(const QString& address) {
    fetch::Reply reply = fetch::get(address, {}, fetch::Wait::UserInputBlocked);
    return {reply.status, std::move(reply.body)};
}
