#include "platform_download.h"

#include "file_error.h"
#include "record_store.h"

#include <QNetworkReply>
#include <QNetworkRequest>

NetworkDownloader::NetworkDownloader(int deadlineMs, QObject* parent) : QObject(parent) {
    m_deadline.setObjectName(QStringLiteral("downloadDeadline"));
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(deadlineMs);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort(); // finished() follows with OperationCanceledError
    });
}

NetworkDownloader::~NetworkDownloader() {
    cancel();
}

void NetworkDownloader::download(const QUrl& address, const QString& targetFile, std::function<void(bool ok)> done) {
    cancel();
    m_target = targetFile;
    m_done = std::move(done);
    m_tooLarge = false;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_manager.get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > MaximumBytes && m_reply) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] { finish(); });
    m_deadline.start();
}

void NetworkDownloader::cancel() {
    m_deadline.stop();
    m_done = nullptr;
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void NetworkDownloader::finish() {
    m_deadline.stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    // A 404 still offers its body: the marker is written only when the reply had no error at all. It is written
    // empty, since only its presence counts: whatever the server sends never lands on the disk.
    const bool ok = reply->error() == QNetworkReply::NoError && !m_tooLarge && WriteWholeFile(m_target, {}).ok();
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(ok);
}
