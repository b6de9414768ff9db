/*
 * Implements the engine's collection settings by reading the window's controls afresh on every
 * call, so nothing is cached except a start address waiting to be shown. Writes to the start
 * address are kept in m_address and put into the address combo box either at once or through
 * m_addressPacer when pacing is on. The pacer calls showAddress, which takes the waiting value and
 * clears it. A missing control never fails a read: text gives an empty string and a flag gives its
 * fallback.
 */
#include "collector/shell/window/window_settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <utility>

namespace quillmoss::shell {

namespace {

// A missing action reads as the given fallback, so each flag keeps its own default.
bool checked(const QAction *a, bool fallback)
{
    return a ? a->isChecked() : fallback;
}

} // namespace

// The pacer, built with 250, calls showAddress on its own schedule.
WindowSettings::WindowSettings(const Controls &controls) : m_c(controls), m_addressPacer(250, [this] { showAddress(); })
{
}

void WindowSettings::setPaced(bool paced)
{
    m_paced = paced;
    if (!paced) {
        // Turning pacing off flushes the pacer, so an address still waiting is shown now.
        m_addressPacer.flush();
    }
}

void WindowSettings::showAddress()
{
    if (!m_address) {
        return;
    }
    // The waiting value is taken and cleared in one step, so a later call finds nothing and
    // returns early.
    const QString value = *std::exchange(m_address, std::nullopt);
    if (m_c.combo1) {
        // The counter rises only when a combo box was actually given the text.
        ++m_addressShows;
        m_c.combo1->setEditText(value);
    }
}

QString WindowSettings::text(Text field) const
{
    if (field == Text::StartAddress) {
        // A waiting address is newer than the box's text, so it is returned first and readers see
        // the latest value before the box does.
        if (m_address) {
            return *m_address;
        }
        return m_c.combo1 ? m_c.combo1->currentText() : QString();
    }
    // The other fields' enum values index text3 directly.
    const QLineEdit *edit = m_c.text3[size_t(field)];
    return edit ? edit->text() : QString();
}

void WindowSettings::setText(Text field, const QString &value)
{
    if (field == Text::StartAddress) {
        m_address = value;
        if (m_paced) {
            m_addressPacer.request();
        } else {
            showAddress();
        }
        return;
    }
    if (QLineEdit *edit = m_c.text3[size_t(field)]) {
        edit->setText(value);
    }
}

bool WindowSettings::flag(Flag f) const
{
    switch (f) {
    case Flag::RemoveJunk:
        // Unlike the other flags, this one reads the first check box and is false when that box is
        // missing.
        return m_c.check1[0] && m_c.check1[0]->isChecked();
    case Flag::MergeAfterCollect:
        return checked(m_c.mergeAfterCollect, false);
    case Flag::WaitFullLoad:
        return checked(m_c.waitFullLoad, true);
    case Flag::AutoClosePopups:
        return checked(m_c.autoClosePopups, false);
    case Flag::ClearListOnTocGrab:
        return checked(m_c.clearListOnTocGrab, true);
    case Flag::AutoMainText:
        return checked(m_c.autoMainText, true);
    case Flag::AutoToc:
        return checked(m_c.autoToc, true);
    }
    return false;
}

engine::NamingRule WindowSettings::namingRule() const
{
    // The first checked of the four radio buttons wins, and its index becomes the rule. With none
    // checked, or none present, the rule is ByTitle.
    for (int i = 0; i < 4; ++i) {
        if (m_c.optname[size_t(i)] && m_c.optname[size_t(i)]->isChecked()) {
            return engine::NamingRule(i);
        }
    }
    return engine::NamingRule::ByTitle;
}

common::ReflowOptions WindowSettings::reflowOptions() const
{
    common::ReflowOptions o;
    // Each option falls back to ReflowOptions' own default when its menu item is missing. Item 5
    // is skipped.
    o.deleteEmptyLines = checked(m_c.reflow[0], o.deleteEmptyLines);
    o.deleteLeadingSpaces = checked(m_c.reflow[1], o.deleteLeadingSpaces);
    o.deleteTrailingSpaces = checked(m_c.reflow[2], o.deleteTrailingSpaces);
    o.indentAllLines = checked(m_c.reflow[3], o.indentAllLines);
    o.onePerParagraph = checked(m_c.reflow[4], o.onePerParagraph);
    // The check box and menu item 6 mirror each other; the check box is what the user sees.
    o.reflowAfterCollect = m_c.check1[1] ? m_c.check1[1]->isChecked() : checked(m_c.reflow[6], false);
    return o;
}

} // namespace quillmoss::shell
