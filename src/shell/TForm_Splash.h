#pragma once

#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QWidget>

#include <array>
#include <functional>

// The start-up window: background picture with the version, six pictures that
// appear one after another while the client starts, and the progress of the
// updater download when a newer client exists.
class TForm_Splash : public QWidget
{
    Q_OBJECT
public:
    explicit TForm_Splash(QWidget *parent = nullptr);

    // True when the service reports a newer client. Any failure counts as
    // "no update".
    bool CheckUpdate();
    // Hands over to the updater. True when the program must end instead of
    // starting (the updater was started, or the update failed).
    bool DoUpdate();
    // After DoUpdate: true when the update was refused or failed (the program
    // then ends with a non-zero exit code), false when the updater took over.
    bool updateFailed() const { return m_updateFailed; }
    // How long the "update is being installed" line stays before the hand-over.
    static inline int kHandOverMs = 1500;

    // The six pictures at their times; with fast set the waits are skipped.
    void playAnimation(bool fast);

    // Waits of the animation in milliseconds, before Image1..Image6 and after.
    static const std::array<int, 7> &animationWaits();

    // Starts the verified updater; replaceable so tests can watch instead.
    using Launcher = std::function<bool(const QString &program)>;
    static void setLauncher(Launcher launcher);

    QProgressBar *progressBar() const { return ProgressBar; }

    // Name of the folder the hand-off file and the updater go to ("TEMP").
    static QString tempFolder();

private:
    bool writeHandOffFile();
    void showForHandOver();
    void drawOnPicture(const QString &text, const QPoint &at, int pointSize);
    QByteArray download(const QString &url, bool showProgress, bool *ok);

    QWidget *PanelMain = nullptr;
    QLabel *ImageSplash = nullptr;
    std::array<QLabel *, 6> Images{};
    QProgressBar *ProgressBar = nullptr;
    QPixmap m_picture;
    bool m_updateFailed = false;
};
