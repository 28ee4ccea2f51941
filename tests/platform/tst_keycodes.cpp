// The codes control events carry: a key's virtual-key code (letters, digits, function keys, the
// keypad, punctuation on the US layout, shifted digits), the character it types, and the codes of
// mouse buttons and modifiers.

#include "platform/controls/keycodes.h"

#include <QKeyEvent>
#include <QtTest>

using namespace platform;

// Runs the key, character, button and modifier code functions on fixed inputs and compares the
// numbers they return. QtTest calls each _data slot first, then the slot of the same name once per
// row, with QFETCH reading that row's columns. Key rows go through two entry points, the plain
// function and a built QKeyEvent, which must agree. The button and modifier checks need no table
// and call their functions directly.
class TestKeyCodes : public QObject {
    Q_OBJECT
private slots:
    void virtualKey_data();
    void virtualKey();
    void charCode_data();
    void charCode();
    void buttonsAndShift();
};

void TestKeyCodes::virtualKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("code");
    QTest::newRow("letter") << int(Qt::Key_Q) << false << int('Q');
    QTest::newRow("digit") << int(Qt::Key_7) << false << int('7');
    // Keypad digits count up from 0x60, so 7 gives 0x60 + 7 = 0x67. Only the keypad flag tells
    // this row from the one above, whose code is 0x37.
    QTest::newRow("keypad digit") << int(Qt::Key_7) << true << 0x67;
    QTest::newRow("F1") << int(Qt::Key_F1) << false << 112;
    // Function keys run without gaps from 112, so F24 is 112 + 23 = 135.
    QTest::newRow("F24") << int(Qt::Key_F24) << false << 135;
    QTest::newRow("Enter") << int(Qt::Key_Return) << false << 13;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true << 13;
    // Qt reports Shift+Tab as a key of its own, Backtab, and it must still give Tab's code 9.
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << false << 9;
    QTest::newRow("Down") << int(Qt::Key_Down) << false << 40;
    QTest::newRow("Menu") << int(Qt::Key_Menu) << false << 93;
    QTest::newRow("plus") << int(Qt::Key_Plus) << false << 187;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << true << 107;
    QTest::newRow("asterisk is shifted 8") << int(Qt::Key_Asterisk) << false << int('8');
    QTest::newRow("keypad asterisk") << int(Qt::Key_Asterisk) << true << 106;
    QTest::newRow("keypad slash") << int(Qt::Key_Slash) << true << 111;
    QTest::newRow("colon shares the semicolon key") << int(Qt::Key_Colon) << false << 186;
    // The keypad flag changes the code only for keys the keypad has. A colon flagged as keypad
    // falls back to the main keyboard's 186 instead of giving 0.
    QTest::newRow("keypad colon has no code of its own") << int(Qt::Key_Colon) << true << 186;
    QTest::newRow("brace") << int(Qt::Key_BraceRight) << false << 221;
    QTest::newRow("quote") << int(Qt::Key_QuoteDbl) << false << 222;
    QTest::newRow("shifted 1") << int(Qt::Key_Exclam) << false << int('1');
    QTest::newRow("shifted 0") << int(Qt::Key_ParenRight) << false << int('0');
    QTest::newRow("no code") << int(Qt::Key_VolumeUp) << false << 0;
}

void TestKeyCodes::virtualKey() {
    QFETCH(int, key);
    QFETCH(bool, keypad);
    QFETCH(int, code);
    QCOMPARE(int(VirtualKeyCode(key, keypad)), code);
    // An event has no keypad argument, so VirtualKey has to find it in the event's modifiers.
    const QKeyEvent event(QEvent::KeyPress, key, keypad ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(int(VirtualKey(&event)), code);
}

void TestKeyCodes::charCode_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("letter") << int(Qt::Key_A) << QStringLiteral("a") << int('a');
    QTest::newRow("Enter") << int(Qt::Key_Return) << QStringLiteral("\r") << 13;
    QTest::newRow("non-Latin") << int(Qt::Key_unknown) << QStringLiteral("\u0416") << 0x416;
    // The event does carry text here, the control character U+007F, so testing for empty text
    // alone would not give 0.
    QTest::newRow("Delete types nothing") << int(Qt::Key_Delete) << QStringLiteral("\x7f") << 0;
    QTest::newRow("no text") << int(Qt::Key_Shift) << QString() << 0;
}

void TestKeyCodes::charCode() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, code);
    const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCOMPARE(int(CharCode(&event)), code);
}

void TestKeyCodes::buttonsAndShift() {
    QCOMPARE(ButtonCode(Qt::LeftButton), 1);
    QCOMPARE(ButtonCode(Qt::RightButton), 2);
    QCOMPARE(ButtonCode(Qt::MiddleButton), 4);
    QCOMPARE(ButtonCode(Qt::BackButton), 0);
    QCOMPARE(ButtonsCode(Qt::NoButton), 0);
    // Left 1 and middle 4 combine to 5. The back button has no code and adds nothing.
    QCOMPARE(ButtonsCode(Qt::LeftButton | Qt::MiddleButton | Qt::BackButton), 5);
    QCOMPARE(ShiftCode(Qt::NoModifier), 0);
    QCOMPARE(ShiftCode(Qt::ShiftModifier | Qt::AltModifier), 5);
    // Only Control counts here, as 2. The keypad and Meta flags must not leak into the result,
    // just as Shift 1 and Alt 4 make exactly 5 above.
    QCOMPARE(ShiftCode(Qt::ControlModifier | Qt::KeypadModifier | Qt::MetaModifier), 2);
}

QTEST_MAIN(TestKeyCodes)
#include "tst_keycodes.moc"
