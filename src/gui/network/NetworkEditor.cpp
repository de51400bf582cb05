#include "gui/network/NetworkEditor.h"

#include <QUndoCommand>

namespace {

// One edit: the document before and after.
class DocumentCommand : public QUndoCommand {
public:
    DocumentCommand(NetworkEditor *editor, const QString &text, NetworkDocument before, NetworkDocument after)
        : QUndoCommand(text), m_editor(editor), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { m_editor->setDocument(m_before); }
    void redo() override { m_editor->setDocument(m_after); }

private:
    NetworkEditor *m_editor;
    NetworkDocument m_before;
    NetworkDocument m_after;
};

} // namespace

NetworkEditor::NetworkEditor(StormCalcCore &core, std::function<NetworkInputs()> inputs, QObject *parent)
    : QObject(parent), m_core(core), m_inputs(std::move(inputs))
{
}

void NetworkEditor::edit(const QString &text, const std::function<void(NetworkDocument &)> &change)
{
    NetworkDocument after = m_doc;
    change(after);
    m_undo.push(new DocumentCommand(this, text, m_doc, std::move(after)));
}

void NetworkEditor::replace(const QString &text, const NetworkDocument &doc)
{
    m_undo.push(new DocumentCommand(this, text, m_doc, doc));
}

void NetworkEditor::setDocument(const NetworkDocument &doc)
{
    m_doc = doc;
    recalculate();
}

void NetworkEditor::recalculate()
{
    NetworkInputs in = m_inputs();
    in.recalc = m_doc.recalc;
    // The network's own window inputs where it has them.
    if (!m_doc.settings.stormTime.isEmpty())
        in.texts.stormTime = m_doc.settings.stormTime;
    if (!m_doc.settings.defaultSlope.isEmpty())
        in.texts.hengGuanPoDu = m_doc.settings.defaultSlope;
    m_result = m_doc.segments.isEmpty() ? NetworkDesignResult{} : ComputeNetworkDesign(m_core, m_doc, in);
    Q_EMIT recalculated();
}
