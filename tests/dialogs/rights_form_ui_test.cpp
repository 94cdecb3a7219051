// The rights editor as a real window: its controls with their captions and
// places, what typing and clicks show, and what Enter and Escape do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "core/settings/ini.h"
#include "dialogs/ui/rights_form.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_chat_root.h"

namespace quorvel {
namespace {

using test::TempChatRoot;

// Finds a check box by object name at any depth, so it doesn't matter which group box holds it.
// The result is null if the name is unknown.
QCheckBox* Check(QWidget& form, const QString& name) { return form.findChild<QCheckBox*>(name); }
QRadioButton* Option(QWidget& form, const QString& name) {
    return form.findChild<QRadioButton*>(name);
}
// On the box itself, as a person clicks: a wide button takes clicks only on
// its indicator and caption.
void ClickBox(QAbstractButton* button) {
    // Four pixels in from the left edge and halfway down lies on the indicator. A click without a
    // position goes to the middle of the widget, which in a stretched button can be beyond the
    // caption.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
}
QComboBox* Names(QWidget& form) { return form.findChild<QComboBox*>("cmbNames"); }

// The controls in the engine tests' notation: overrule boxes, a space, then
// items 1 to 11, "-" where no option of a choice is selected.
std::string Shown(QWidget& form) {
    // Three overrule marks, a space and eleven items make 15 characters. "..x x5xxx1xxxxx" reads:
    // third overrule box ticked, item 2 at option 5, item 6 at option 1, all other items ticked.
    std::string text;
    for (int box = 0; box < 3; ++box) {
        text += Check(form, QString("chkOverrule_%1").arg(box))->isChecked() ? 'x' : '.';
    }
    text += ' ';
    for (int item = 1; item <= 11; ++item) {
        // Items 2 and 6 are choices made with radio buttons, six for kicking and two for pings, so
        // they show the selected index instead of a tick.
        if (item == 2 || item == 6) {
            const char* prefix = item == 2 ? "optKick" : "optPing";
            char selected = '-';
            for (int index = 0; index < (item == 2 ? 6 : 2); ++index) {
                if (Option(form, QString("%1_%2").arg(prefix).arg(index))->isChecked()) {
                    selected = static_cast<char>('0' + index);
                }
            }
            text += selected;
        } else {
            text += Check(form, QString("chkOption_%1").arg(item))->isChecked() ? 'x' : '.';
        }
    }
    return text;
}

// Every option control, enabled or not, in one text: "x" enabled.
std::string Enabled(QWidget& form) {
    // Nine check boxes and eight radio buttons give 17 characters. The overrule boxes are left out
    // by their name prefix. The order is that in which Qt finds the children, not item order, so
    // compare the result only with strings of one repeated letter.
    std::string text;
    for (QCheckBox* check : form.findChildren<QCheckBox*>()) {
        if (check->objectName().startsWith("chkOption")) text += check->isEnabled() ? 'x' : '.';
    }
    for (QRadioButton* option : form.findChildren<QRadioButton*>()) {
        text += option->isEnabled() ? 'x' : '.';
    }
    return text;
}

// An object name and the text expected on it; "&" marks the letter that works with Alt.
struct Caption {
    const char* name;
    const char* text;
};

TEST(RightsFormTest, EveryControlCarriesItsCaptionAndAccessKey) {
    TempChatRoot chat;
    RightsForm form(chat.adminFile());
    EXPECT_EQ(form.windowTitle(), "Edit user rights");
    // The editor is an ordinary window that doesn't block the rest of the program.
    EXPECT_FALSE(form.isModal());
    const std::vector<Caption> captions = {
        {"frmNames", "User &name"},
        {"frmOverrulings", "Over rulings"},
        {"frmOptions", "User options"},
        {"frmPing", "&Ping response"},
        {"frmKick", "&Kicking others"},
        {"chkOverrule_0", "&Banned"},
        {"chkOverrule_1", "Di&sabled"},
        {"chkOverrule_2", "Superv&isor"},
        {"chkOption_1", "&Check username"},
        {"chkOption_3", "Can't be kicke&d"},
        {"chkOption_4", "&Manage bots"},
        {"chkOption_5", "Advanced bot managemen&t"},
        {"chkOption_7", "&Join private channels"},
        {"chkOption_8", "Can &withhold others"},
        {"chkOption_9", "Can't be withh&eld"},
        {"chkOption_10", "Can &rename others"},
        {"chkOption_11", "Can't be ren&amed"},
        {"optPing_0", "Tells of a ping"},
        {"optPing_1", "Tells who is pinging"},
        {"optKick_0", "Can't kick"},
        {"optKick_1", "Give warning"},
        {"optKick_2", "Kick off channel"},
        {"optKick_3", "Kick off chat"},
        {"optKick_4", "Kick off chat and logout"},
        {"optKick_5", "Kick off chat and reboot"},
        {"cmdSave", "Sa&ve"},
        {"cmdUndo", "&Undo"},
        {"cmdClose", "Close"},
    };
    for (const Caption& caption : captions) {
        auto* widget = form.findChild<QWidget*>(caption.name);
        ASSERT_NE(widget, nullptr) << caption.name;
        // A group box is no button and keeps its text as a title, so it must be told apart before
        // the text is read.
        const QString text = qobject_cast<QGroupBox*>(widget) != nullptr
                                 ? qobject_cast<QGroupBox*>(widget)->title()
                                 : qobject_cast<QAbstractButton*>(widget)->text();
        EXPECT_EQ(text, caption.text) << caption.name;
    }
    EXPECT_TRUE(form.findChild<QPushButton*>("cmdSave")->isDefault());
    EXPECT_EQ(form.findChild<QPushButton*>("chkOption_2"), nullptr);
}

TEST(RightsFormTest, OptionsStandInTheirColumnsInOrder) {
    TempChatRoot chat;
    RightsForm form(chat.adminFile());
    // Positions are settled when the layout runs on showing; before that the comparisons below
    // would mean nothing.
    form.show();
    auto place = [&](const char* name) {
        auto* widget = form.findChild<QWidget*>(name);
        // Controls sit in different group boxes, so their own x and y have different origins.
        // Mapping to the form makes them comparable.
        return widget->mapTo(&form, QPoint(0, 0));
    };
    // Each list runs from top to bottom, and neighbours must share a left edge and go downwards.
    // The order is not numeric: item 3 stands last in the first column. A list with a single name
    // compares nothing here; its place is checked against its neighbours further down.
    const std::vector<std::vector<const char*>> columns = {
        {"chkOption_1", "chkOption_8", "chkOption_9", "chkOption_10", "chkOption_11",
         "chkOption_3"},
        {"chkOption_7", "chkOption_4", "chkOption_5", "frmPing"},
        {"optKick_0", "optKick_1", "optKick_2"},
        {"optKick_3", "optKick_4", "optKick_5"},
        {"chkOverrule_0"},
    };
    for (const auto& column : columns) {
        for (std::size_t i = 1; i < column.size(); ++i) {
            EXPECT_EQ(place(column[i]).x(), place(column[i - 1]).x()) << column[i];
            EXPECT_GT(place(column[i]).y(), place(column[i - 1]).y()) << column[i];
        }
    }
    EXPECT_LT(place("chkOption_1").x(), place("chkOption_7").x());
    EXPECT_LT(place("optKick_0").x(), place("optKick_3").x());
    EXPECT_LT(place("chkOverrule_0").x(), place("chkOverrule_1").x());
    EXPECT_LT(place("chkOverrule_1").x(), place("chkOverrule_2").x());
    EXPECT_LT(place("frmNames").x(), place("frmOverrulings").x());
    // The kick group must lie below the last control of both columns, whichever of them is longer.
    EXPECT_GT(place("frmKick").y(), place("chkOption_3").y());
    EXPECT_GT(place("frmKick").y(), place("frmPing").y());
}

TEST(RightsFormTest, LoadsTheNamesAndShowsWhatIsTyped) {
    TempChatRoot chat;
    // Covers the odd forms an entry can take: a section name in small letters, a supervisor word
    // in place of numbers, a name behind a semicolon, and values outside the range of their option
    // groups.
    test::WriteBytes(chat.adminFile(),
                     "[users]\r\nzoe=SUP;\r\n;old=1;0;\r\nbob=1;7;0;0;0;-1;0;0;0;0;1;\r\n");
    RightsForm form(chat.adminFile());
    form.show();
    QComboBox* names = Names(form);
    // Names are listed in file order, not sorted, and the one behind a semicolon appears without
    // it.
    ASSERT_EQ(names->count(), 3);
    EXPECT_EQ(names->itemText(0), "zoe");
    EXPECT_EQ(names->itemText(1), "old");
    EXPECT_EQ(names->itemText(2), "bob");
    // No name is chosen at first. Every box is clear, kicking stands at option 0 and the ping
    // choice has no option selected, yet all controls can be used.
    EXPECT_EQ(names->currentText(), "");
    EXPECT_EQ(Shown(form), "... .0...-.....");
    EXPECT_EQ(Enabled(form), std::string(17, 'x'));

    // The space is dropped as it is typed; the entry shows as the name grows.
    // Keys reach the combo box first, as they do on a real screen.
    QTest::keyClicks(names, "b ob");
    EXPECT_EQ(names->currentText(), "bob");
    // Of bob's eleven values, the first and last are 1 and tick their boxes. The 7 for item 2 is
    // shown as the highest option, 5, and the -1 for item 6 selects neither ping option.
    EXPECT_EQ(Shown(form), "... x5...-....x");

    // zoe's SUP ticks the supervisor box and shows every right at its fullest, with the controls
    // locked because that overruling decides them.
    names->setCurrentIndex(0);
    EXPECT_EQ(Shown(form), "..x x5xxx1xxxxx");
    EXPECT_EQ(Enabled(form), std::string(17, '.'));
    // Clearing the box unlocks the controls but keeps the full rights as a starting point, so the
    // two clicks that follow take away item 4 and lower kicking to 2.
    ClickBox(Check(form, "chkOverrule_2"));
    EXPECT_EQ(Shown(form), "... x5xxx1xxxxx");
    EXPECT_EQ(Enabled(form), std::string(17, 'x'));
    ClickBox(Check(form, "chkOption_4"));
    ClickBox(Option(form, "optKick_2"));
    EXPECT_EQ(Shown(form), "... x2x.x1xxxxx");
    // An overruling locks the options without changing them: the edited rights still show behind
    // the ban.
    ClickBox(Check(form, "chkOverrule_0"));
    EXPECT_EQ(Enabled(form), std::string(17, '.'));
    EXPECT_EQ(Shown(form), "x.. x2x.x1xxxxx");

    // Undo returns to the entry as the file has it, dropping all four changes at once, not just
    // the last click.
    QTest::mouseClick(form.findChild<QPushButton*>("cmdUndo"), Qt::LeftButton);
    EXPECT_EQ(Shown(form), "..x x5xxx1xxxxx");
}

TEST(RightsFormTest, EnterSavesListsTheNameAndSelectsIt) {
    TempChatRoot chat;
    // An entry that is there already, so that the new name must come second in the list.
    chat.SetRights("ann", "1;");
    RightsForm form(chat.adminFile());
    form.show();
    QApplication::setActiveWindow(&form);
    QComboBox* names = Names(form);
    // The name comes first, because typing one shows that name's entry in the controls and could
    // wipe out boxes clicked earlier.
    QTest::keyClicks(names, "carol");
    ClickBox(Check(form, "chkOption_10"));
    ClickBox(Option(form, "optKick_3"));
    QTest::keyClick(names, Qt::Key_Return);

    // Eleven values in item order: 3 for kicking in second place and 1 for item 10. The ping
    // choice was never made and is saved as 0, so after saving it shows option 0 where "-" stood
    // before.
    EXPECT_EQ(ReadIni("Users", "carol", "", chat.adminFile()), "0;3;0;0;0;0;0;0;0;1;0;");
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(1), "carol");
    EXPECT_EQ(names->currentText(), "carol");
    // The whole name is selected, so the next one typed replaces it.
    EXPECT_EQ(names->lineEdit()->selectedText(), "carol");
    EXPECT_EQ(Shown(form), "... .3...0...x.");
    EXPECT_TRUE(form.isVisible());
}

// On a root kept in UTF-8 the login names in its administration file are
// UTF-8: they show as the letters they are, and a name typed in Greek is
// saved as the UTF-8 bytes another copy of that root reads back.
TEST(RightsFormTest, OnAUtf8RootNamesAreShownAndSavedInUtf8) {
    TempChatRoot chat;
    const std::string eleni = "\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7";  // Ελένη
    // The file states its own encoding, and the form is given the same one as an argument.
    test::WriteBytes(chat.adminFile(),
                     "[Text]\r\nEncoding=UTF-8\r\n[Users]\r\n" + eleni + "=1;3;\r\n");
    RightsForm form(chat.adminFile(), TextEncoding::kUtf8);
    form.show();
    QApplication::setActiveWindow(&form);
    QComboBox* names = Names(form);
    ASSERT_EQ(names->count(), 1);
    EXPECT_EQ(names->itemText(0), QString::fromUtf8(eleni.c_str()));
    names->setCurrentIndex(0);
    // The entry has only two values. The missing ones show as cleared boxes, and the missing ping
    // value as option 0, not as no selection.
    EXPECT_EQ(Shown(form), "... x3...0.....");

    // Empties the name first; otherwise the letters would be added to the one just shown.
    names->setEditText(QString());
    // Letters no key code names, typed as a keyboard layout gives them.
    for (const QChar letter : QString::fromUtf16(u"\u039d\u03af\u03ba\u03b7")) {  // Νίκη
        // Key code 0 means that no key is named, so the form must go by the event's text.
        // sendEvent delivers at once, which is why an event on the stack will do.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(names, &press);
    }
    EXPECT_EQ(names->currentText(), QString::fromUtf16(u"\u039d\u03af\u03ba\u03b7"));
    ClickBox(Check(form, "chkOption_10"));
    QTest::keyClick(names, Qt::Key_Return);
    // Read back by its raw UTF-8 bytes. Only item 10 is set, so the rights shown for the earlier
    // name did not pass to the new one.
    EXPECT_EQ(ReadIni("Users", "\xce\x9d\xce\xaf\xce\xba\xce\xb7", "", chat.adminFile()),
              "0;0;0;0;0;0;0;0;0;1;0;");
}

TEST(RightsFormTest, ARefusedNameIsToldOverTheEditor) {
    TempChatRoot chat;
    chat.SetRights("ann", "1;");
    const std::string before = test::ReadBytes(chat.adminFile());
    RightsForm form(chat.adminFile());
    form.show();
    // An equals sign divides name from value in an ini file, so a name holding one could not be
    // read back as written.
    QTest::keyClicks(Names(form), "a=b");
    QPointer<QWidget> parent;
    QString text;
    QTimer answer;
    answer.setSingleShot(true);
    // The click on Save does not return while the message box is open, so this timer answers it
    // from within. The parent and text are copied here because the box is gone once the click
    // returns. If no box came up, both stay empty and the checks fail.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            parent = box->parentWidget();
            text = box->text();
            box->accept();
        }
    });
    answer.start(0);
    QTest::mouseClick(form.findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
    EXPECT_EQ(parent.data(), &form);
    EXPECT_EQ(text, QString::fromLatin1(kRefusedLoginName.data(), kRefusedLoginName.size()));
    // The whole file is compared byte by byte, so a refused save may not even rewrite it in
    // another form.
    EXPECT_EQ(test::ReadBytes(chat.adminFile()), before);
}

TEST(RightsFormTest, EscapeAndCloseUnloadTheEditor) {
    TempChatRoot chat;
    for (bool escape : {true, false}) {
        // Made with new because WA_DeleteOnClose makes the window delete itself, which an object
        // on the stack must not do. The QPointer turns null when that happens.
        QPointer<RightsForm> form = new RightsForm(chat.adminFile());
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        QApplication::setActiveWindow(form);
        if (escape) {
            QTest::keyClick(Names(*form), Qt::Key_Escape);
        } else {
            QTest::mouseClick(form->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        }
        // Closing only posts the deletion, and no event loop is running here to carry it out, so
        // it is delivered by hand before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << escape;
        // Frees the form if it failed to delete itself; after a proper close the pointer is null
        // and this does nothing.
        delete form.data();
    }
}

}  // namespace
}  // namespace quorvel
