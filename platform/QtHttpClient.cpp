/*
 * Fetches one URL with a blocking GET. The request skips Qt's cache and names the program as its
 * user agent, then a local event loop runs until the reply finishes. Any body that came with an
 * HTTP status is returned, error statuses included.
 */
#include "platform/QtHttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "core/Limits.h"
#include "platform/QtText.h"

namespace velmora {

QtHttpClient::QtHttpClient() : manager_(std::make_unique<QNetworkAccessManager>()) {
    // This applies to the whole process: every QNetworkAccessManager then uses the system's proxy
    // settings.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

QtHttpClient::~QtHttpClient() = default;

std::optional<std::string> QtHttpClient::Get(const std::string& url) {
    QNetworkRequest request(QUrl(FromCp1252(url)));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kProgramName));

    QNetworkReply* reply = manager_->get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The isFinished check keeps the loop from waiting for a finished signal that has already gone
    // out. User input events are held back during the wait, so the user cannot act on windows
    // meanwhile.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);

    std::optional<std::string> body;
    // A valid status code means a server answered. For example, a 404 still yields its body, while
    // a refused connection yields nullopt.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() == QNetworkReply::NoError || answered) {
        const QByteArray bytes = reply->readAll();
        body = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    delete reply;
    return body;
}

}  // namespace velmora
