#pragma once

#include <QString>
#include <QTimer>
#include <QUrl>

class QLabel;
class QWidget;
struct AppContext;

// The look for a newer version, driven by the timer 下載關閉 on the main window: "1" lets the splash paint, "2"
// downloads the marker, "3" shows the notice when the marker exists, "10" hides the splash and stops.
// The download runs asynchronously; the timer waits for it and then takes its 2000 ms step.
class UpdateCheck {
public:
    static constexpr int StepIntervalMs = 150;
    static constexpr int AfterDownloadMs = 2000;

    UpdateCheck(AppContext& ctx, QWidget* host);
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // StartUpdateCheck: (re)starts the look from state "1".
    void start();

    QString state() const { return m_下載關閉Tag; }
    bool downloading() const { return m_downloading; }
    QTimer& timer() { return m_下載關閉; }
    QLabel* splash() const { return m_啟動圖形; }

    QString markerPath() const;
    QUrl remoteAddress() const;

private:
    void 下載關閉_Timer();
    void downloadEnded();

    AppContext& m_ctx;
    QTimer m_下載關閉;
    QString m_下載關閉Tag = QStringLiteral("0");
    QLabel* m_啟動圖形 = nullptr;
    bool m_downloading = false;
};

// The markers that earlier versions left behind, removed at every start.
const QStringList& OldUpdateMarkers();
