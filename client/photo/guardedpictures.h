#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

/// The network access of the pictures shown by address. A JPEG answer reaches the image decoder
/// only once it has been read within the bounds the server applies to uploads (its sides, its
/// scans, a time budget): a crafted picture is refused as an error, and its place keeps its
/// silhouette, instead of holding the loading thread for minutes.
class GuardedPictureNetwork : public QNetworkAccessManager {
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(
        Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};

/// An answer held back until it is complete and checked.
class CheckedPictureReply : public QNetworkReply {
    Q_OBJECT
public:
    explicit CheckedPictureReply(QNetworkReply *inner, QObject *parent = nullptr);
    ~CheckedPictureReply() override;

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void innerFinished();

    QPointer<QNetworkReply> m_inner;
    QByteArray m_body;
    qint64 m_read = 0;
};
