#include "gui/app/TPlacePicker.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

TPlacePicker::TPlacePicker(QWidget *parent)
    : QComboBox(parent)
{
}

void TPlacePicker::ensureTypingSetup()
{
    if (!lineEdit())
        return;
    if (!m_completer) {
        // The list opened while typing: every item of the box, unfiltered (the box
        // already holds only the matching names), as a popup that leaves the keyboard
        // with the edit.
        m_completer = new QCompleter(model(), this);
        m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        m_completer->setMaxVisibleItems(maxVisibleItems());
        connect(lineEdit(), &QLineEdit::textEdited, this, &TPlacePicker::onTextEdited);
        lineEdit()->setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText);
    }
    if (completer() != m_completer)
        setCompleter(m_completer);
}

void TPlacePicker::onTextEdited(const QString &text)
{
    // Typing leaves no item selected; the box would clear the text with the selection.
    const int caret = lineEdit()->cursorPosition();
    {
        const QSignalBlocker block(this);
        setCurrentIndex(-1);
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(caret);
    }
    Q_EMIT typed();
}

void TPlacePicker::showPopup()
{
    if (m_completer && m_completer->popup())
        m_completer->popup()->hide();
    Q_EMIT dropDown();
    QComboBox::showPopup();
}

void TPlacePicker::replaceItems(const QStringList &names, const QString &keepSelected)
{
    ensureTypingSetup();
    const QSignalBlocker block(this);
    clear();
    addItems(names);
    setCurrentIndex(keepSelected.isNull() ? -1 : findText(keepSelected, Qt::MatchExactly));
}

void TPlacePicker::setTypedItems(const QStringList &names, const QString &typed)
{
    ensureTypingSetup();
    {
        const QSignalBlocker block(this);
        clear();
        addItems(names);
        setCurrentIndex(-1);
        if (lineEdit()) {
            lineEdit()->setText(typed);
            lineEdit()->setCursorPosition(int(typed.size()));
            lineEdit()->deselect();
        }
    }
    // The edit hides the completion list when its text becomes empty; open the list
    // once the key that was typed has been handled.
    QTimer::singleShot(0, this, &TPlacePicker::openTypedList);
}

void TPlacePicker::openTypedList()
{
    if (!m_completer || !isVisible() || currentIndex() >= 0)
        return;
    if (count() == 0) {
        if (m_completer->popup())
            m_completer->popup()->hide();
        return;
    }
    m_completer->setCompletionPrefix(QString());
    m_completer->complete();
}

bool TPlacePicker::typedListVisible() const
{
    return m_completer && m_completer->popup() && m_completer->popup()->isVisible();
}
