#pragma once

#include <QHttpServer>
#include <QMap>
#include <QString>
#include <QUrl>

class WebView;

// Small pages served on loopback for browser tests: path -> HTML.
class LocalPages
{
public:
    LocalPages();

    // A page titled title with a link (id "open") that opens target in a new window.
    static QString openerPage(const QString &title, const QUrl &target);
    // Clicks that link in the page view shows, as a person (or the automation) would.
    static void clickOpener(WebView *view);

    void set(const QString &path, const QString &body,
        const QByteArray &contentType = QByteArrayLiteral("text/html; charset=utf-8"));
    // Answers path with a redirect (302) to target.
    void redirect(const QString &path, const QString &target);
    // An address on this server under a host of choice (Chromium sends every *.localhost to loopback).
    QUrl url(const QString &path, const QString &host = QStringLiteral("127.0.0.1")) const;
    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    int requests(const QString &path) const { return m_requests.value(path); }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    struct Page {
        QString body;
        QByteArray contentType;
    };
    QMap<QString, Page> m_pages;
    QMap<QString, int> m_requests;
};
