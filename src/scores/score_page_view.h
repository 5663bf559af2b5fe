#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace vintor {

/// The high-score table as the score server renders it: a page fetched in the background and
/// shown as rich text. Links inside it are followed (http and https only); a page that cannot
/// be fetched is replaced by a short notice of our own.
class ScorePageView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ScorePageView(QWidget* parent = nullptr);

    /// Fetches `address` in the background and shows it once it has arrived.
    void navigate(const QUrl& address);
    /// Fetches the page on show (or being fetched) again, bypassing any cache.
    void reload() override;
    /// The address of the page on show, or of the one being fetched.
    QUrl address() const;

    /// Pictures and style sheets of a page are never loaded: an empty resource for every name,
    /// so that nothing a remote page names is read from the local disk either.
    QVariant loadResource(int type, const QUrl& name) override;

    /// Puts our own notice that the table cannot be shown on show, with the reason.
    void showUnavailable(const QString& reason);

signals:
    /// A fetched page, or the notice of a failed fetch, has just been put on show.
    void pageShown();

private:
    void fetch();
    void showReply(QNetworkReply* reply);
    void follow(const QUrl& link);

    QNetworkAccessManager* network;
    /// The fetch still under way, if any; replies of earlier fetches are ignored.
    QPointer<QNetworkReply> pending;
    QUrl pageAddress;
};

} // namespace vintor
