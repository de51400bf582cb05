// network (branched): a network file, a detailed-calculation file or a pair of CSV files
// computed as a network of manholes, printed as the design table (TSV, first row the
// column names), with the design checks, the workbook, the PDF book and the network file.
#include "Verbs.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "base/SafeSave.h"
#include "calc/CalcModes.h"
#include "export/NetworkBookExport.h"
#include "hydraulics/PipeCatalogue.h"
#include "netdesign/DesignTable.h"
#include "netdesign/NetworkCsv.h"
#include "netdesign/NetworkDesign.h"
#include "netdesign/NetworkFile.h"
#include "print/BookPainter.h"
#include "print/PrintedBook.h"

#include <QFile>

namespace {

const QString kUsage = QStringLiteral(
    "network FILE | --nodes N.csv --segments S.csv [--t1 MIN] [--place PROVINCE CITY] [--formula N] "
    "[--rules off] [--default-slope ‰] [--recalc] [--check] [--tsv OUT] [--xlsx OUT] [--pdf OUT] [--save FILE]");

// A file of the network kind (its first line carries the network tag).
bool isNetworkFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(256);
    return head.contains(QStringLiteral("室外雨水管网文件").toUtf8());
}

} // namespace

bool WantsNetworkTree(const QStringList &args)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--nodes" || a == u"--segments" || a == u"--t1" || a == u"--rules" || a == u"--default-slope" ||
            a == u"--check" || a == u"--save" || a == u"--design")
            return true;
        if (!a.startsWith(QStringLiteral("--")) && (i == 0 || !args.at(i - 1).startsWith(QStringLiteral("--"))) &&
            isNetworkFile(a))
            return true;
    }
    return false;
}

int runNetworkTree(StormCalcCore &core, const QStringList &args, const NetworkTreeHook &hook)
{
    QString file, nodes, segments, t1, formulaText, rules, slope, tsv, xlsx, pdf, save, province, city;
    bool check = false, recalc = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        QString *value = a == u"--nodes"           ? &nodes
                         : a == u"--segments"      ? &segments
                         : a == u"--t1"            ? &t1
                         : a == u"--formula"       ? &formulaText
                         : a == u"--rules"         ? &rules
                         : a == u"--default-slope" ? &slope
                         : a == u"--tsv"           ? &tsv
                         : a == u"--xlsx"          ? &xlsx
                         : a == u"--pdf"           ? &pdf
                         : a == u"--save"          ? &save
                                                   : nullptr;
        if (value) {
            if (++i >= args.size())
                return Cli::usage(kUsage);
            *value = args.at(i);
        } else if (a == u"--place") {
            if (i + 2 >= args.size())
                return Cli::usage(kUsage);
            province = args.at(++i);
            city = args.at(++i);
        } else if (a == u"--check") {
            check = true;
        } else if (a == u"--recalc") {
            recalc = true;
        } else if (a == u"--design") {
        } else if (a.startsWith(QStringLiteral("--"))) {
            return Cli::badArgument(QStringLiteral("未知的选项：%1").arg(a), kUsage);
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return Cli::usage(kUsage);
        }
    }
    if (file.isEmpty() == (nodes.isEmpty() && segments.isEmpty()) || nodes.isEmpty() != segments.isEmpty())
        return Cli::badArgument(QStringLiteral("需要一个数据文件，或者 --nodes 与 --segments 两个CSV文件"), kUsage);
    if (!rules.isEmpty() && rules != u"off" && rules != u"on")
        return Cli::badArgument(QStringLiteral("--rules 只能是 off 或 on"), kUsage);
    for (const QString *number : {&t1, &slope}) {
        double v = 0;
        if (!number->isEmpty() && (!NumberText::TryParse(*number, &v) || v <= 0))
            return Cli::badArgument(QStringLiteral("“%1”不是有效的正数").arg(*number), kUsage);
    }
    int formulaNumber = 0;
    if (!formulaText.isEmpty()) {
        bool ok = false;
        formulaNumber = formulaText.toInt(&ok);
        if (!ok || formulaNumber < 1)
            return Cli::badArgument(QStringLiteral("--formula 需要公式的序号 (1, 2, …)"), kUsage);
    }

    const CalcInputTexts defaults = DefaultInputTexts(4);
    NetworkDocument doc;
    try {
        if (!file.isEmpty()) {
            doc = NetworkFile::Load(file);
        } else {
            NetworkCsv::Options o;
            o.defaultMaterial = defaults.material;
            o.materials = core.pipeCatalogue().Materials(true);
            o.materials += DitchKinds();
            doc = NetworkCsv::Import(nodes, segments, o);
        }
    } catch (const CoreError &e) {
        return Cli::fail(e.message());
    }
    DetailDataFile::Settings &s = doc.settings;
    if (!province.isEmpty()) {
        s.province = province;
        s.city = city;
    }
    if (s.province.isEmpty() || s.city.isEmpty())
        return Cli::fail(QStringLiteral("没有省市：请用 --place 省 市 选择暴雨强度公式"));
    if (!t1.isEmpty())
        s.stormTime = t1;
    if (s.stormTime.isEmpty())
        s.stormTime = defaults.stormTime;
    if (!slope.isEmpty())
        s.defaultSlope = slope;
    if (s.defaultSlope.isEmpty())
        s.defaultSlope = defaults.hengGuanPoDu;
    if (s.repeatYear.isEmpty())
        s.repeatYear = defaults.repeatYear;
    if (s.material.isEmpty() || !core.pipeCatalogue().Materials(true).contains(s.material))
        s.material = defaults.material;
    if (rules == u"off") {
        doc.rules.neverLessThanUpstream = false;
        doc.rules.ownAreaCheck = false;
    } else if (rules == u"on") {
        doc.rules.neverLessThanUpstream = true;
        doc.rules.ownAreaCheck = true;
    }
    doc.recalc = doc.recalc || recalc;

    Cli::FormulaChoice choice;
    if (const int code = Cli::chooseFormula(core, s.province, s.city, false, formulaNumber, kUsage, choice))
        return code;
    s.province = core.currentProvince();
    s.city = core.currentCity();
    const NetworkInputs in = NetworkInputsOf(doc, choice.formulaIndex, choice.mainFormula);
    const NetworkDesignResult r = ComputeNetworkDesign(core, doc, in);
    if (r.blocked) {
        QStringList messages;
        for (const NetworkProblem &p : r.problems)
            if (p.blocking)
                messages << p.message;
        return Cli::fail(messages.join(u'\n'));
    }
    if (!r.inputError.isEmpty())
        return Cli::fail(r.inputError);
    if (hook)
        return hook(core, doc, r, in);

    // The table goes to standard output row by row as it is formatted; a --tsv file is
    // written whole in one checked step.
    QString text;
    const auto put = [&](QStringView part) {
        if (tsv.isEmpty())
            Cli::out() << part;
        else
            text += part;
    };
    put(DesignTable::Columns().join(u'\t'));
    put(u"\n");
    QString rows;
    for (int j = 0; j < doc.segments.size(); ++j) {
        DesignTable::AppendTsvRow(rows, doc, r, j);
        if (rows.size() >= 1 << 15 || j + 1 == doc.segments.size()) {
            put(rows);
            rows.resize(0); // keeps its room
        }
    }
    if (check) {
        put(u"\n位置\t规则\t数值\t限值\t说明\n");
        for (const QString &line : DesignTable::CheckLines(r)) {
            put(line);
            put(u"\n");
        }
    }
    try {
        if (!tsv.isEmpty())
            SafeSave::write(tsv, text.toUtf8());
        if (!save.isEmpty())
            NetworkFile::Save(save, doc);
        if (!xlsx.isEmpty() || !pdf.isEmpty()) {
            if (r.failedCount() > 0)
                return Cli::fail(QStringLiteral("有%1条管段没有算出，不输出计算书").arg(r.failedCount()));
            const NetworkBook book = NetworkBookOf(core, doc, r);
            if (!xlsx.isEmpty())
                ExportNetworkBook(book, xlsx);
            if (!pdf.isEmpty())
                WriteBookPdf(PrintedBookOfNetworkDesign(core, in, book), pdf);
        }
    } catch (const CoreError &e) {
        return Cli::fail(e.message());
    }
    for (const SegmentDesign &sd : r.segments)
        if (!sd.computed && !sd.error.isEmpty() && !sd.error.contains(QStringLiteral("未计算：")))
            Cli::err() << QStringLiteral("出错：") << sd.error << Qt::endl;
    return r.failedCount() > 0 ? 1 : 0;
}
