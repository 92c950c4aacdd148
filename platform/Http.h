#pragma once
// HTTP(S) GET of a page's body as bytes, with a deadline and a cap on the body's size.

#include <functional>
#include <optional>
#include <string>

namespace velmora {

// The longest a request may take from start to last byte; a slower one is abandoned.
inline constexpr int kHttpDeadlineSeconds = 30;

enum class HttpOutcome {
    Ok,         // the server answered whole (with any status); the body is what it sent, inflated
    Refused,    // not an http or https address: never requested
    Failed,     // no whole answer: bad address, refused or broken connection, rejected
                // certificate, a body cut short or that does not inflate, a redirect away from
                // the web or round and round
    TimedOut,   // the deadline passed first
    TooLarge,   // the body (as it inflates) grew, or was announced to grow, past the cap
    Cancelled,  // Cancel() ended it
};

struct HttpResult {
    HttpOutcome outcome = HttpOutcome::Failed;
    std::string body;  // only with Ok
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Starts a GET and returns at once. done runs exactly once, later, from the event loop
    // (never inside Start or Cancel), unless the client is destroyed first. A body larger
    // than maxBodyBytes (or than the client's own cap, when that is smaller) once inflated
    // ends it as TooLarge as soon as it passes the cap. Whatever ends a request (its answer, its
    // cap, the deadline, Cancel), nothing of it is downloaded afterwards, and while it runs no more
    // than a small buffer of it waits unread beside the body taken so far.
    virtual void Start(const std::string& url, unsigned long long maxBodyBytes,
                       std::function<void(const HttpResult&)> done) = 0;
    // A GET under the client's cap for one reply (DefaultBodyCap).
    void Start(const std::string& url, std::function<void(const HttpResult&)> done) {
        Start(url, DefaultBodyCap(), std::move(done));
    }
    // Ends every running request; each one's done receives Cancelled.
    virtual void Cancel() = 0;
    // Waits for a GET, letting the event loop run (without user input) meanwhile. The body,
    // or nullopt for every outcome but Ok.
    virtual std::optional<std::string> Get(const std::string& url) = 0;
    // Closes the connections kept open for further requests and forgets which proxy the system
    // chose for their servers: the next request asks anew. A sync calls it as it starts and ends.
    virtual void CloseIdleConnections() {}

protected:
    // The cap of a request that names none: one reply of the registration service.
    virtual unsigned long long DefaultBodyCap() const = 0;
};

}  // namespace velmora
