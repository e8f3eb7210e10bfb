#include "update_check.h"

#include "app_context.h"
#include "svg.h"
#include "twips.h"
#include "window_frame.h"

#include <QFileInfo>
#include <QLabel>

const QStringList& OldUpdateMarkers() {
    static const QStringList names = {QStringLiteral("vx20.txt"), QStringLiteral("vx21.txt"),
                                      QStringLiteral("vx31.txt"), QStringLiteral("vx32.txt"),
                                      QStringLiteral("vx33.txt"), QStringLiteral("vx34.txt")};
    return names;
}

UpdateCheck::UpdateCheck(AppContext& ctx, QWidget* host) : m_ctx(ctx), m_下載關閉(host) {
    SetUpStep(m_下載關閉, QStringLiteral("下載關閉"), StepIntervalMs, host, [this] { 下載關閉_Timer(); });

    m_啟動圖形 = new QLabel(host);
    m_啟動圖形->setObjectName(QStringLiteral("啟動圖形"));
    // The thin border is part of the picture.
    m_啟動圖形->setGeometry(TwipsRect(840, 960, 4410, 570));
    m_啟動圖形->setPixmap(SvgPixmap(QStringLiteral(":/startup/splash.svg"), m_啟動圖形->size()));
    // It lies over the menu's buttons: a click on it must not reach the buttons it hides, nor drag the window.
    m_啟動圖形->setAttribute(Qt::WA_NoMousePropagation);
    m_啟動圖形->hide();
}

UpdateCheck::~UpdateCheck() {
    if (m_downloading)
        m_ctx.downloader->cancel();
}

QString UpdateCheck::markerPath() const {
    return m_ctx.markerFolder + QStringLiteral("/vx35.txt");
}

QUrl UpdateCheck::remoteAddress() const {
    return QUrl(m_ctx.updateServerAddress + QStringLiteral("/Download/vx/vx35.txt"));
}

void UpdateCheck::start() {
    if (m_downloading) {
        m_downloading = false;
        m_ctx.downloader->cancel();
    }
    m_下載關閉Tag = QStringLiteral("1");
    m_下載關閉.setInterval(StepIntervalMs);
    m_下載關閉.start();
}

void UpdateCheck::下載關閉_Timer() {
    m_啟動圖形->show();
    m_啟動圖形->raise();
    if (m_下載關閉Tag == QLatin1String("1")) {
        m_下載關閉Tag = QStringLiteral("2");
        m_下載關閉.start();
    } else if (m_下載關閉Tag == QLatin1String("2")) {
        // The timer rests while the download runs; its end takes the next step.
        m_downloading = true;
        m_ctx.downloader->download(remoteAddress(), markerPath(), [this](bool) { downloadEnded(); });
    } else if (m_下載關閉Tag == QLatin1String("3")) {
        m_下載關閉.setInterval(StepIntervalMs);
        // Only the presence of the marker matters, never its content: a marker left by an earlier run counts too.
        if (QFileInfo(markerPath()).isFile()) {
            if (m_ctx.box().askYesNo(QStringLiteral("新版通知"), QStringLiteral("查詢到最新版、請上網下載更新"),
                                     MessageIcon::Question))
                m_ctx.openUrl(QUrl(m_ctx.updateServerAddress));
        }
        // A look restarted while the notice was open has already moved on.
        if (m_下載關閉Tag == QLatin1String("3")) {
            m_下載關閉Tag = QStringLiteral("10");
            m_下載關閉.start();
        }
    } else {
        m_啟動圖形->hide();
        m_下載關閉.stop();
    }
}

void UpdateCheck::downloadEnded() {
    if (!m_downloading)
        return;
    m_downloading = false;
    m_下載關閉Tag = QStringLiteral("3");
    m_下載關閉.setInterval(AfterDownloadMs);
    m_下載關閉.start();
}
