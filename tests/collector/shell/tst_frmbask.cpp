#include "collector/core/ports.h"
#include "collector/shell/forms/frmbask.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using namespace quillmoss;

class TstFrmbask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void droppedTextGoesToTheEditorCaret()
    {
        engine::PlainEditorBuffer editor;
        editor.setText("甲乙");
        editor.setSelection(0, 1); // "甲" selected: the text goes after it
        QWidget main;
        auto *basket = new shell::Frmbask(&editor, &main);
        auto *box = basket->findChild<QPlainTextEdit *>("Text1");
        QVERIFY(box);
        QCOMPARE(box->toolTip(), QString("点击鼠标右键弹出菜单"));
        QCOMPARE(box->palette().color(QPalette::Base), shell::Frmbask::kGreen);
        box->setPlainText("  丙");
        QCOMPARE(editor.text(), QString("甲丙\r\n\r\n乙"));
        QCOMPARE(box->toPlainText(), QString());

        basket->lineBreakAction()->trigger(); // off
        box->setPlainText("丁");
        QCOMPARE(editor.text(), QString("甲丙\r\n\r\n丁乙"));
        delete basket;
    }

    void timeBarWidensAndCloseTellsTheWindow()
    {
        engine::PlainEditorBuffer editor;
        QWidget main;
        auto *basket = new shell::Frmbask(&editor, &main);
        QCOMPARE(basket->findChild<QLabel *>("Labtime")->text(), QString("00:00:00"));
        QVERIFY(basket->windowFlags() & Qt::WindowStaysOnTopHint);
        const int narrow = basket->width();
        basket->showTimeAction()->trigger();
        QVERIFY(basket->width() > narrow);
        basket->showTimeAction()->trigger();
        QCOMPARE(basket->width(), narrow);
        QCOMPARE(basket->y(), 0);

        bool closed = false;
        basket->onClosed = [&] { closed = true; };
        basket->show();
        basket->closeAction()->trigger();
        QVERIFY(closed);
    }
};

QTEST_MAIN(TstFrmbask)
#include "tst_frmbask.moc"
