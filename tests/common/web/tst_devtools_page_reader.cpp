/*
 * Exercises the page reader against a local WebSocket server that plays a tab's DevTools endpoint.
 * FakeDevTools records each call it receives. Unless silent, it first sends an unrelated event and
 * then an answer with the same id, whose result wraps value as a string. readOnce starts a read
 * and waits for its callback. The tests check a successful read of body text and links, and reads
 * that end without content: a null body, no answer within the time-out, no listener, and a host
 * that is not local.
 */
#include "common/web/devtools_page_reader.h"
#include "web_wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

// A stand-in for a browser tab's DevTools socket: answers Runtime.evaluate with a canned value.
class FakeDevTools : public QObject {
    Q_OBJECT
public:
    FakeDevTools() : server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
    {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket *s = server.nextPendingConnection();
            s->setParent(this); // the server does not own what it hands out
            connect(s, &QWebSocket::textMessageReceived, this, [this, s](const QString &msg) {
                const QJsonObject call = QJsonDocument::fromJson(msg.toUtf8()).object();
                // Stored before the silent check, so a test can inspect a call that got no answer.
                lastCall = call;
                if (silent) {
                    return;
                }
                // An unrelated event first, as a real tab may send.
                s->sendTextMessage(R"({"method":"Runtime.consoleAPICalled","params":{}})");
                QJsonObject inner{{"type", "string"}, {"value", value}};
                // The id is echoed from the call, tying this answer to the request it belongs to
                // even after the event sent before it.
                QJsonObject answer{{"id", call.value("id")}, {"result", QJsonObject{{"result", inner}}}};
                s->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
            });
        });
    }
    QUrl url() const { return QUrl(QString("ws://127.0.0.1:%1/devtools/page/ABC").arg(server.serverPort())); }

    QWebSocketServer server;
    QJsonObject lastCall;
    QString value;
    bool silent = false;
};

class TstDevToolsPageReader : public QObject {
    Q_OBJECT

    common::PageContent readOnce(common::DevToolsPageReader &reader, const QUrl &url, int timeoutMs = 5000)
    {
        common::PageContent got;
        bool done = false;
        // The callback fills got and done; the wait below allows it up to 10000 ms, longer than
        // readOnce's default read time-out of 5000 ms.
        reader.read(url, [&](const common::PageContent &c) { got = c; done = true; }, timeoutMs);
        [&] { QM_TRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
        return got;
    }

private slots:
    void readsBodyAndLinks()
    {
        FakeDevTools fake;
        // value is itself JSON text: the body with its CR LF, and a list of links, one of them
        // empty.
        fake.value = QString::fromUtf8(QJsonDocument(QJsonObject{{"body", "第一章\r\n正文"},
                                                                  {"links", QJsonArray{"http://a/1", ""}}})
                                           .toJson(QJsonDocument::Compact));
        common::DevToolsPageReader reader;
        const common::PageContent c = readOnce(reader, fake.url());
        QVERIFY(c.ok);
        QCOMPARE(c.bodyText, QStringLiteral("第一章\r\n正文"));
        QCOMPARE(c.links, (QStringList{"http://a/1", ""}));
        QCOMPARE(fake.lastCall.value("method").toString(), QString("Runtime.evaluate"));
        QVERIFY(fake.lastCall.value("params").toObject().value("returnByValue").toBool());
    }

    void failuresEndWithoutContent()
    {
        common::DevToolsPageReader reader;
        // A page without a body.
        FakeDevTools fake;
        fake.value = R"({"body":null,"links":[]})";
        QVERIFY(!readOnce(reader, fake.url()).ok);
        // No answer: the time-out ends the read.
        fake.silent = true;
        QVERIFY(!readOnce(reader, fake.url(), 300).ok);
        // Nobody listening.
        const QUrl closed = fake.url();
        fake.server.close();
        QVERIFY(!readOnce(reader, closed).ok);
        // Another host is never contacted.
        QVERIFY(!readOnce(reader, QUrl("ws://192.0.2.1:9222/devtools/page/X")).ok);
        // Only plain ws addresses on the local host pass: wss is refused even for 127.0.0.1.
        QVERIFY(!common::DevToolsPageReader::isLocalSocket(QUrl("wss://127.0.0.1/x")));
        QVERIFY(common::DevToolsPageReader::isLocalSocket(QUrl("ws://localhost:9222/x")));
        QVERIFY(!common::DevToolsPageReader::parseEvaluateAnswer("garbage", 1).ok);
        QVERIFY(!common::DevToolsPageReader::parseEvaluateAnswer(R"({"id":1,"error":{"code":-1}})", 1).ok);
    }
};

QTEST_GUILESS_MAIN(TstDevToolsPageReader)
#include "tst_devtools_page_reader.moc"
