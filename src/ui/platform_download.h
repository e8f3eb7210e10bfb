#pragma once

#include "app_context.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

// The real download service: an asynchronous GET with a hard deadline of our own (the transfer timeout of Qt restarts
// with every byte, so a server that trickles would never time out). Only a reply without any error leaves the file,
// written atomically and empty (the body is never stored: only the file's presence counts); a failure never touches
// a file that is already there, and nothing is written through a link at the file's name.
class NetworkDownloader final : public QObject, public Downloader {
    Q_OBJECT
public:
    static constexpr int DefaultDeadlineMs = 10000;
    // A marker is a few bytes; anything far larger is not what we asked for.
    static constexpr qint64 MaximumBytes = 1 << 20;

    explicit NetworkDownloader(int deadlineMs = DefaultDeadlineMs, QObject* parent = nullptr);
    ~NetworkDownloader() override;

    void download(const QUrl& address, const QString& targetFile, std::function<void(bool ok)> done) override;
    void cancel() override;

    int deadlineMs() const { return m_deadline.interval(); }
    bool busy() const { return m_reply != nullptr; }

private:
    void finish();

    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QString m_target;
    std::function<void(bool)> m_done;
    bool m_tooLarge = false;
};
