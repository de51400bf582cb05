#pragma once
// The network being edited in the window: the document, its undo stack and the results
// of its last calculation. Every change goes through an undoable command that holds the
// document before and after, so undo and redo restore it exactly, across calculations;
// the results are recalculated after every change.
#include "netdesign/NetworkDesign.h"

#include <QObject>
#include <QUndoStack>

#include <functional>

class StormCalcCore;

class NetworkEditor : public QObject {
    Q_OBJECT
public:
    // inputs: the main window's mode-4 inputs (place, formula, t1, default slope, …).
    NetworkEditor(StormCalcCore &core, std::function<NetworkInputs()> inputs, QObject *parent = nullptr);

    const NetworkDocument &document() const { return m_doc; }
    const NetworkDesignResult &result() const { return m_result; }
    QUndoStack *undoStack() { return &m_undo; }

    // Applies an edit of the document as one undoable step named text (the tables make
    // no step for a value typed again unchanged).
    void edit(const QString &text, const std::function<void(NetworkDocument &)> &change);
    // Replaces the whole document (open, import) as one undoable step.
    void replace(const QString &text, const NetworkDocument &doc);
    // Recalculates with the current inputs.
    void recalculate();

    // The document as a command sets it (no new step).
    void setDocument(const NetworkDocument &doc);

Q_SIGNALS:
    // The results changed (after every change of the document too: a changed document is
    // always recalculated).
    void recalculated();

private:
    StormCalcCore &m_core;
    std::function<NetworkInputs()> m_inputs;
    NetworkDocument m_doc;
    NetworkDesignResult m_result;
    QUndoStack m_undo;
};
