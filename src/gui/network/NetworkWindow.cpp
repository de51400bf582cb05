#include "gui/network/NetworkWindow.h"

#include "gui/app/RecentFolders.h"
#include "gui/app/ScreenFit.h"
#include "gui/network/ProfileView.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "calc/StormCalcCore.h"
#include "gui/network/NetworkEditor.h"
#include "gui/network/NetworkModels.h"
#include "hydraulics/PipeCatalogue.h"
#include "netdesign/NetworkCsv.h"
#include "netdesign/NetworkFile.h"

#include <QAction>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

QTableView *tableView(QAbstractItemModel *model, QWidget *parent)
{
    auto *v = new QTableView(parent);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    v->verticalHeader()->setDefaultSectionSize(22);
    v->horizontalHeader()->setDefaultSectionSize(84);
    return v;
}

} // namespace

NetworkWindow::NetworkWindow(StormCalcCore &core, NetworkViewHooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Window), m_core(core), m_hooks(std::move(hooks))
{
    setWindowTitle(QStringLiteral("室外雨水管网"));
    ScreenFit::fitSize(this, QSize(1100, 640)); // no larger than a small or scaled screen
    m_editor = new NetworkEditor(core, m_hooks.inputs, this);
    m_segmentModel = new SegmentTableModel(m_editor, this);
    m_nodeModel = new NodeTableModel(m_editor, this);
    m_ruleModel = new RuleTableModel(m_editor, this);

    auto *bar = new QToolBar(this);
    const auto add = [&](const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("打开…"), &NetworkWindow::openFile);
    add(QStringLiteral("保存…"), &NetworkWindow::saveFile);
    add(QStringLiteral("导入CSV…"), &NetworkWindow::importCsv);
    add(QStringLiteral("取详算表"), &NetworkWindow::takeChain)->setToolTip(QStringLiteral("把详算表的管段作为一条管线取入"));
    bar->addSeparator();
    add(QStringLiteral("新增检查井"), &NetworkWindow::addNode);
    add(QStringLiteral("新增管段"), &NetworkWindow::addSegment);
    add(QStringLiteral("删除"), &NetworkWindow::removeSelected);
    bar->addSeparator();
    QAction *undo = m_editor->undoStack()->createUndoAction(this, QStringLiteral("撤销"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction *redo = m_editor->undoStack()->createRedoAction(this, QStringLiteral("重做"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction *a : {undo, redo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        bar->addAction(a);
        addAction(a);
    }
    bar->addSeparator();
    add(QStringLiteral("重新计算"), &NetworkWindow::recalculate);

    m_tabs = new QTabWidget(this);
    m_segments = tableView(m_segmentModel, m_tabs);
    m_nodes = tableView(m_nodeModel, m_tabs);
    m_rules = tableView(m_ruleModel, m_tabs);
    m_rules->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_rules->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_tabs->addTab(m_segments, QStringLiteral("管段"));
    m_tabs->addTab(m_nodes, QStringLiteral("检查井"));
    m_tabs->addTab(m_rules, QStringLiteral("设计规则"));
    m_tabs->addTab(new ProfileView(core, m_editor, m_hooks, m_tabs), QStringLiteral("纵断面图"));

    m_checks = new QListWidget(this);
    // A large network has thousands of checks, and measuring every line's text at once
    // took most of an edit's time: the list lays its lines out in batches between the
    // window's frames instead.
    m_checks->setLayoutMode(QListView::Batched);
    m_checks->setBatchSize(100);
    connect(m_checks, &QListWidget::itemDoubleClicked, this, &NetworkWindow::goToCheck);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_tabs);
    auto *checksBox = new QWidget(split);
    auto *cl = new QVBoxLayout(checksBox);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("设计检查（双击转到所在行）："), checksBox));
    cl->addWidget(m_checks);
    split->addWidget(checksBox);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);

    for (NetworkTableModel *model : {static_cast<NetworkTableModel *>(m_segmentModel),
                                     static_cast<NetworkTableModel *>(m_nodeModel),
                                     static_cast<NetworkTableModel *>(m_ruleModel)})
        connect(model, &NetworkTableModel::editRefused, m_status, &QLabel::setText);
    connect(m_editor, &NetworkEditor::recalculated, this, &NetworkWindow::showResults);
    showResults();
}

NetworkWindow::~NetworkWindow() = default;

void NetworkWindow::showError(const QString &message)
{
    if (m_hooks.message)
        m_hooks.message(QStringLiteral("错误"), QStringLiteral("出错：") + message);
    else
        QMessageBox::critical(this, QStringLiteral("错误"), QStringLiteral("出错：") + message);
}

void NetworkWindow::showResults()
{
    const NetworkDesignResult &r = m_editor->result();
    m_checks->clear();
    QStringList status;
    for (const NetworkProblem &p : r.problems)
        if (p.blocking)
            status << p.message;
    if (!r.inputError.isEmpty())
        status << r.inputError;
    if (!r.blocked && r.inputError.isEmpty() && !m_editor->document().segments.isEmpty())
        status << (r.failedCount() > 0 ? QStringLiteral("%1条管段没有算出（红色行，见设计检查）").arg(r.failedCount())
                                       : QStringLiteral("计算完成：%1条管段，总长%2 m，总汇水面积%3 ha，%4项检查")
                                             .arg(r.segments.size())
                                             .arg(FormatDecimals(2, r.totalLength_m), FormatDecimals(4, r.totalArea_ha))
                                             .arg(r.checks.size()));
    m_status->setText(status.join(u'\n'));
    // Columns fit their texts while the table is small enough to measure at once.
    if (m_editor->document().segments.size() <= 200) {
        m_segments->resizeColumnsToContents();
        m_nodes->resizeColumnsToContents();
    }
    for (const DesignCheck &c : r.checks) {
        auto *item = new QListWidgetItem(c.message + QStringLiteral("（") + c.rule + QStringLiteral("）"), m_checks);
        item->setData(Qt::UserRole, c.segment);
        item->setData(Qt::UserRole + 1, c.node);
    }
}

void NetworkWindow::goToCheck(QListWidgetItem *item)
{
    const int segment = item->data(Qt::UserRole).toInt(), node = item->data(Qt::UserRole + 1).toInt();
    QTableView *view = segment >= 0 ? m_segments : m_nodes;
    const int row = segment >= 0 ? segment : node;
    if (row < 0)
        return;
    m_tabs->setCurrentWidget(view);
    view->selectRow(row);
    view->scrollTo(view->model()->index(row, 0));
    view->setFocus();
}

void NetworkWindow::recalculate() { m_editor->recalculate(); }

void NetworkWindow::addNode()
{
    const NetworkDocument &doc = m_editor->document();
    int n = int(doc.nodes.size()) + 1;
    while (doc.nodeIndex(QStringLiteral("Y%1").arg(n)) >= 0)
        ++n;
    const QString label = QStringLiteral("Y%1").arg(n);
    m_editor->edit(QStringLiteral("新增检查井%1").arg(label), [label](NetworkDocument &d) {
        NetNode node;
        node.label = label;
        // The first node of a network is its outfall until the designer says otherwise.
        node.kind = d.nodes.isEmpty() ? NodeKind::Outfall : NodeKind::Manhole;
        d.nodes.append(node);
    });
    m_nodes->selectRow(int(m_editor->document().nodes.size()) - 1);
}

void NetworkWindow::addSegment()
{
    const NetworkDocument &doc = m_editor->document();
    // From the selected node (else the last node without an outgoing segment) to the
    // outfall; the designer changes both in the grid.
    QString from, to;
    for (const NetNode &n : doc.nodes)
        if (n.kind == NodeKind::Outfall)
            to = n.label;
    const QModelIndexList sel = m_nodes->selectionModel()->selectedRows();
    if (!sel.isEmpty())
        from = doc.nodes.at(sel.first().row()).label;
    for (qsizetype i = doc.nodes.size() - 1; from.isEmpty() && i >= 0; --i) {
        const NetNode &n = doc.nodes.at(i);
        bool hasOut = false;
        for (const NetSegment &g : doc.segments)
            hasOut = hasOut || g.from == n.label;
        if (!hasOut && n.kind != NodeKind::Outfall)
            from = n.label;
    }
    if (from.isEmpty() || to.isEmpty() || from == to) {
        m_status->setText(QStringLiteral("请先在检查井表中添加起点检查井和出水口"));
        return;
    }
    const NetworkInputs in = m_hooks.inputs();
    m_editor->edit(QStringLiteral("新增管段%1-%2").arg(from, to), [from, to, in](NetworkDocument &d) {
        NetSegment g;
        g.from = from;
        g.to = to;
        g.data.D_管段长度_m = 40;
        g.data.D_本段汇水面积_ha = 0.5;
        g.data.D_径流系数 = 0.6;
        g.data.D_重现期_y = in.texts.repeatYear.toDouble() > 0 ? in.texts.repeatYear.toDouble() : 3;
        g.data.D_管道材质 = in.texts.material;
        d.segments.append(g);
    });
    m_tabs->setCurrentWidget(m_segments);
    m_segments->selectRow(int(m_editor->document().segments.size()) - 1);
}

void NetworkWindow::removeSelected()
{
    if (m_tabs->currentWidget() == m_segments) {
        QList<int> rows;
        for (const QModelIndex &i : m_segments->selectionModel()->selectedRows())
            rows << i.row();
        if (rows.isEmpty())
            return;
        std::sort(rows.rbegin(), rows.rend());
        m_editor->edit(QStringLiteral("删除%1条管段").arg(rows.size()), [rows](NetworkDocument &d) {
            for (int r : rows)
                d.segments.removeAt(r);
        });
    } else if (m_tabs->currentWidget() == m_nodes) {
        QList<int> rows;
        for (const QModelIndex &i : m_nodes->selectionModel()->selectedRows())
            rows << i.row();
        if (rows.isEmpty())
            return;
        std::sort(rows.rbegin(), rows.rend());
        // A node goes with the segments that start or end at it.
        m_editor->edit(QStringLiteral("删除%1个检查井").arg(rows.size()), [rows](NetworkDocument &d) {
            for (int r : rows) {
                const QString label = d.nodes.at(r).label;
                d.nodes.removeAt(r);
                d.segments.removeIf([&](const NetSegment &g) { return g.from == label || g.to == label; });
            }
        });
    }
}

NetworkDocument NetworkWindow::withWindowSettings() const
{
    NetworkDocument doc = m_editor->document();
    const NetworkInputs in = m_hooks.inputs();
    DetailDataFile::Settings &s = doc.settings;
    s.province = in.texts.province;
    s.city = in.texts.city;
    s.repeatYear = in.texts.repeatYear;
    if (s.stormTime.isEmpty())
        s.stormTime = in.texts.stormTime;
    if (s.defaultSlope.isEmpty())
        s.defaultSlope = in.texts.hengGuanPoDu;
    s.material = in.texts.material;
    s.calcByInner = in.texts.calcByInner;
    return doc;
}

void NetworkWindow::openFile()
{
    const QString path = m_hooks.chooseOpenFile ? m_hooks.chooseOpenFile()
                                                : QFileDialog::getOpenFileName(this, QStringLiteral("打开管网"),
                                                                               RecentFolders::folder(RecentFolders::Kind::DataFile),
                                                                               QStringLiteral("文本文件（*.txt）;;所有文件（*.*）"));
    if (path.trimmed().isEmpty())
        return;
    RecentFolders::remember(RecentFolders::Kind::DataFile, path);
    try {
        const NetworkDocument doc = NetworkFile::Load(path);
        if (m_hooks.applySettings)
            m_hooks.applySettings(doc.settings);
        m_editor->replace(QStringLiteral("打开%1").arg(path), doc);
    } catch (const CoreError &e) {
        showError(e.message());
    }
}

void NetworkWindow::saveFile()
{
    const NetworkDocument doc = withWindowSettings();
    if (doc.segments.isEmpty()) {
        m_status->setText(QStringLiteral("没有数据可以保存！"));
        return;
    }
    const QString proposed = QStringLiteral("室外雨水管网%1.txt").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    QString path = m_hooks.chooseSaveFile ? m_hooks.chooseSaveFile(proposed)
                                          : QFileDialog::getSaveFileName(this, QStringLiteral("保存管网"),
                                                                         RecentFolders::inFolder(RecentFolders::Kind::DataFile, proposed),
                                                                         QStringLiteral("文本文件（*.txt）"));
    if (path.trimmed().isEmpty())
        return;
    RecentFolders::remember(RecentFolders::Kind::DataFile, path);
    if (!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        path += QStringLiteral(".txt");
    try {
        NetworkFile::Save(path, doc);
        m_status->setText(NetworkFile::SavesAsChain(doc) ? QStringLiteral("已保存为室外详算数据文件（版本1.20）：%1").arg(path)
                                                         : QStringLiteral("已保存管网文件：%1").arg(path));
    } catch (const CoreError &e) {
        showError(e.message());
    }
}

void NetworkWindow::importCsv()
{
    std::pair<QString, QString> pair;
    if (m_hooks.chooseCsvPair) {
        pair = m_hooks.chooseCsvPair();
    } else {
        pair.first = QFileDialog::getOpenFileName(this, QStringLiteral("导入检查井表（node,ground_m,kind,x,y）"),
                                                  RecentFolders::folder(RecentFolders::Kind::DataFile),
                                                  QStringLiteral("CSV文件（*.csv）;;所有文件（*.*）"));
        if (!pair.first.isEmpty())
            pair.second = QFileDialog::getOpenFileName(
                this, QStringLiteral("导入管段表（segment,from,to,length_m,…）"), QFileInfo(pair.first).path(),
                QStringLiteral("CSV文件（*.csv）;;所有文件（*.*）"));
    }
    if (pair.first.isEmpty() || pair.second.isEmpty())
        return;
    RecentFolders::remember(RecentFolders::Kind::DataFile, pair.second);
    try {
        NetworkCsv::Options o;
        const NetworkInputs in = m_hooks.inputs();
        o.defaultMaterial = in.texts.material;
        o.materials = m_core.pipeCatalogue().Materials(true);
        NetworkDocument doc = NetworkCsv::Import(pair.first, pair.second, o);
        doc.rules = m_editor->document().rules;
        doc.settings = m_editor->document().settings;
        m_editor->replace(QStringLiteral("导入CSV"), doc);
    } catch (const CoreError &e) {
        showError(e.message());
    }
}

void NetworkWindow::takeChain()
{
    if (!m_hooks.chain)
        return;
    const DetailDataFile::Content content = m_hooks.chain();
    if (content.segments.isEmpty()) {
        m_status->setText(QStringLiteral("详算表中没有管段"));
        return;
    }
    NetworkDocument doc = ChainDocument(content);
    doc.rules = m_editor->document().rules;
    m_editor->replace(QStringLiteral("取详算表"), doc);
}
