// Published worked examples run through pluvix-cli, as a designer would run them: each
// example of examples.json (the table beside this file) is one row; every figure the
// source printed is read from the program's output and held against the printed value
// within the tolerance stated for it. The manual page 计算验证 (doc/计算验证.html) is
// rendered from the same table and the same runs, and must equal the checked-in page.
// PLUVIX_WRITE_VALIDATION_PAGE=1 writes the rendered page over the checked-in one.
#include "TestSupport.h"
#include "base/NumberText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <optional>

namespace {

QString validationFolder() { return QDir::cleanPath(QStringLiteral(PLUVIX_FIXTURES "/../validation")); }
QString pagePath() { return QDir::cleanPath(QStringLiteral(PLUVIX_FIXTURES "/../../doc/计算验证.html")); }

QJsonArray examples()
{
    QFile f(validationFolder() + QStringLiteral("/examples.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("examples.json: %s at %d", qPrintable(error.errorString()), error.offset);
    return doc.object().value(QStringLiteral("examples")).toArray();
}

// One figure as found in the program's output.
struct Reading {
    bool found = false;
    QString text;       // as the program printed it (a combo: the weighted sum)
    double value = 0;   // converted into the unit the source printed
    QString why;        // why it was not found
};

QStringList outputLines(const QString &out) { return out.split(u'\n'); }

std::optional<double> number(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The figure's place in the output: "regex" (capture 1 of the match number "match",
// default the first), "cell" [line, column] of tab- or comma-separated output, or
// "combo", a weighted sum of cells [[line, column, weight], …].
Reading read(const QJsonObject &figure, const QString &out)
{
    Reading r;
    const double scale = figure.value(QStringLiteral("scale")).toDouble(1.0);
    const QStringList lines = outputLines(out);
    auto cell = [&](int line, int column) -> std::optional<QString> {
        if (line < 0 || line >= lines.size())
            return std::nullopt;
        // Tab-separated tables and comma-separated CSV alike.
        static const QRegularExpression separator(QStringLiteral("[\t,]"));
        const QStringList cells = lines.at(line).split(separator);
        if (column < 0 || column >= cells.size())
            return std::nullopt;
        return cells.at(column).trimmed();
    };
    if (figure.contains(QStringLiteral("regex"))) {
        const QRegularExpression re(figure.value(QStringLiteral("regex")).toString());
        if (!re.isValid()) {
            r.why = QStringLiteral("bad pattern: ") + re.errorString();
            return r;
        }
        int wanted = figure.value(QStringLiteral("match")).toInt(0);
        auto it = re.globalMatch(out);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (wanted-- == 0) {
                r.text = m.captured(1);
                break;
            }
        }
        if (r.text.isEmpty()) {
            r.why = QStringLiteral("pattern not found");
            return r;
        }
    } else if (figure.contains(QStringLiteral("cell"))) {
        const QJsonArray at = figure.value(QStringLiteral("cell")).toArray();
        const auto text = cell(at.at(0).toInt(), at.at(1).toInt());
        if (!text) {
            r.why = QStringLiteral("no such cell");
            return r;
        }
        r.text = *text;
    } else if (figure.contains(QStringLiteral("combo"))) {
        // Σ weight × cell, for a figure the program gives only through others (a storm's
        // depth over several time steps, a distribution's parameters from two quantiles).
        double value = 0;
        for (const QJsonValue &term : figure.value(QStringLiteral("combo")).toArray()) {
            const QJsonArray t = term.toArray();
            const auto text = cell(t.at(0).toInt(), t.at(1).toInt());
            const auto v = text ? number(*text) : std::nullopt;
            if (!v) {
                r.why = QStringLiteral("no number in line %1, column %2").arg(t.at(0).toInt()).arg(t.at(1).toInt());
                return r;
            }
            value += t.at(2).toDouble() * *v;
        }
        r.text = NumberText::G(value);
    } else {
        r.why = QStringLiteral("the figure names no place in the output");
        return r;
    }
    const auto v = number(r.text);
    if (!v) {
        r.why = QStringLiteral("not a number: ") + r.text;
        return r;
    }
    r.found = true;
    r.value = *v * scale;
    return r;
}

int decimalsOf(const QString &printed)
{
    const qsizetype dot = printed.indexOf(u'.');
    return dot < 0 ? 0 : int(printed.size() - dot - 1);
}

struct Check {
    bool within = false;
    double difference = 0; // program − printed, in the printed unit
    double allowed = 0;    // the tolerance in the printed unit
};

Check check(const QJsonObject &figure, const Reading &r)
{
    Check c;
    const double printed = figure.value(QStringLiteral("printed")).toString().toDouble();
    const double tol = figure.value(QStringLiteral("tol")).toDouble();
    const bool relative = figure.value(QStringLiteral("tolKind")).toString() == u"rel";
    c.allowed = relative ? tol * std::fabs(printed) : tol;
    c.difference = r.value - printed;
    // A hair of slack for the binary representation of the printed decimals.
    c.within = r.found && std::fabs(c.difference) <= c.allowed * (1 + 1e-9) + 1e-12;
    return c;
}

// The arguments of one run of an example ("{dir}": the folder of the table).
QStringList arguments(const QJsonObject &run)
{
    QStringList args;
    for (const QJsonValue &a : run.value(QStringLiteral("run")).toArray())
        args << a.toString().replace(QStringLiteral("{dir}"), validationFolder());
    return args;
}

QJsonArray runsOf(const QJsonObject &example) { return example.value(QStringLiteral("runs")).toArray(); }

// Runs every run of one example, each in a fresh program folder that holds the
// example's custom files.
QList<TestSupport::CliRun> runExample(const QJsonObject &example)
{
    QList<TestSupport::CliRun> results;
    for (const QJsonValue &r : runsOf(example)) {
        const QString folder = TestSupport::tempDir();
        for (const QJsonValue &f : example.value(QStringLiteral("files")).toArray()) {
            const QString name = f.toString();
            QFile::copy(validationFolder() + u'/' + name, folder + u'/' + name);
        }
        results.append(TestSupport::runCli(folder, TestSupport::shippedDatabase(), arguments(r.toObject())));
    }
    return results;
}

QString esc(const QString &text) { return text.toHtmlEscaped(); }

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// The program's text on the page: as printed, but a long fit result to ten significant
// digits, so that a build whose last binary digits differ renders the same page.
QString shownOutput(const QString &text)
{
    qsizetype digits = 0;
    for (const QChar c : text.section(u'E', 0, 0))
        digits += c.isDigit() ? 1 : 0;
    return digits > 10 ? QString::number(text.toDouble(), 'g', 10) : text;
}

// The tolerance as a reader reads it: "±0.005 L/s" or "±0.5 %".
QString toleranceText(const QJsonObject &figure)
{
    const double tol = figure.value(QStringLiteral("tol")).toDouble();
    if (figure.value(QStringLiteral("tolKind")).toString() == u"rel")
        return QStringLiteral("±%1 %").arg(NumberText::G(tol * 100));
    return QStringLiteral("±%1 %2").arg(NumberText::G(tol), figure.value(QStringLiteral("unit")).toString());
}

using Outputs = QList<QList<TestSupport::CliRun>>; // [example][run]

QString renderPage(const QJsonArray &list, const Outputs &outputs)
{
    int figures = 0, within = 0;
    QSet<QString> sources;
    QString body;
    for (int i = 0; i < list.size(); ++i) {
        const QJsonObject ex = list.at(i).toObject();
        sources.insert(ex.value(QStringLiteral("sourceKey")).toString());
        const QString id = ex.value(QStringLiteral("id")).toString();
        body += QStringLiteral("<h2 id=\"%1\">%1　%2</h2>\n").arg(esc(id), esc(ex.value(QStringLiteral("title")).toString()));
        body += QStringLiteral("<p class=\"src\"><b>出处：</b>%1<br><b>地址：</b>%2</p>\n")
                    .arg(esc(ex.value(QStringLiteral("source")).toString()),
                         esc(ex.value(QStringLiteral("address")).toString()));
        body += QStringLiteral("<p><b>题目：</b>%1</p>\n").arg(esc(ex.value(QStringLiteral("problem")).toString()));
        body += QStringLiteral("<p><b>方法差异：</b>%1</p>\n").arg(esc(ex.value(QStringLiteral("method")).toString()));
        const QJsonArray runs = runsOf(ex);
        for (int k = 0; k < runs.size(); ++k) {
            const QJsonObject run = runs.at(k).toObject();
            QStringList shown = arguments(run);
            for (QString &a : shown)
                a.replace(validationFolder(), QStringLiteral("tests/validation"));
            body += QStringLiteral("<p class=\"cmd\"><code>pluvix-cli %1</code></p>\n").arg(esc(shown.join(u' ')));
            body += QStringLiteral("<table>\n<tr><th>数值</th><th>单位</th><th>资料所印</th><th>程序输出</th>"
                                   "<th>程序值（资料单位）</th><th>差值</th><th>容差</th><th>容差依据</th></tr>\n");
            QString previousWhy; // a reason repeated row after row reads "同上"
            for (const QJsonValue &fv : run.value(QStringLiteral("figures")).toArray()) {
                const QJsonObject f = fv.toObject();
                const QString why = f.value(QStringLiteral("why")).toString();
                const Reading r = read(f, outputs.at(i).at(k).out);
                const Check c = check(f, r);
                ++figures;
                within += c.within ? 1 : 0;
                const QString printed = f.value(QStringLiteral("printed")).toString();
                const int shownDecimals = decimalsOf(printed) + 2;
                body += QStringLiteral("<tr%1><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td><td>%7</td><td>%8</td>"
                                       "<td>%9</td></tr>\n")
                            .arg(c.within ? QString() : QStringLiteral(" class=\"out\""),
                                 esc(f.value(QStringLiteral("name")).toString()),
                                 esc(f.value(QStringLiteral("unit")).toString()), esc(printed),
                                 r.found ? esc(shownOutput(r.text)) : QStringLiteral("—"),
                                 r.found ? fixed(r.value, shownDecimals) : QStringLiteral("—"),
                                 r.found ? fixed(c.difference, shownDecimals) : QStringLiteral("—"),
                                 esc(toleranceText(f)), why == previousWhy ? QStringLiteral("同上") : esc(why));
                previousWhy = why;
            }
            body += QStringLiteral("</table>\n");
        }
    }
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>计算验证</title>\n<style>\n"
        "body { font-family: \"微软雅黑\", \"Noto Sans CJK SC\", sans-serif; font-size: 15px; line-height: 1.7; "
        "max-width: 1100px; margin: 24px auto; padding: 0 18px; color: #222; }\n"
        "h1 { font-size: 26px; border-bottom: 2px solid #2a6ebb; padding-bottom: 6px; }\n"
        "h2 { font-size: 19px; color: #2a6ebb; margin-top: 30px; border-bottom: 1px solid #ccd; }\n"
        "table { border-collapse: collapse; margin: 10px 0; font-size: 14px; }\n"
        "th, td { border: 1px solid #bbc; padding: 3px 8px; vertical-align: top; }\n"
        "th { background: #eef3fa; }\ntr.out td { background: #fbe3e3; }\n"
        "code { background: #f0f0f0; padding: 0 4px; }\n.src { font-size: 14px; color: #444; }\n"
        "</style>\n</head>\n<body>\n<h1>计算验证</h1>\n");
    page += QStringLiteral(
                "<p>本页把公开发表的算例（考试真题及其官方解答、教科书和大学课程的例题、公开的设计计算书、城市官方的暴雨强度查算表）逐一交给程序"
                "（命令行工具 <code>pluvix-cli</code>，与窗口共用同一套计算代码）计算，资料所印数值与程序数值并列，"
                "差值与原因逐项说明。本页与测试 <code>validation_tst_validation</code> 读取同一份算例表"
                "（<code>tests/validation/examples.json</code>），由该测试生成并核对，程序的任何数值变化都会使测试失败，"
                "本页不会与程序脱节。</p>\n"
                "<p>共 %1 个算例，%2 个资料来源，%3 个数值，其中 %4 个在容差以内。</p>\n")
                .arg(list.size())
                .arg(sources.size())
                .arg(figures)
                .arg(within);
    page += QStringLiteral(
        "<p><b>容差的取法：</b>方法相同时取资料所印的最后一位（印到 0.01 的数，容差为 ±0.005，即四舍五入的半个单位，"
        "程序本身也四舍五入时再加上程序的半个单位）；方法不同时（英制常数 1.486 与公制的 1，试算步长，公式参数的印刷位数，"
        "167 的换算系数等）按该差别能造成的相对差给出，每个数值的依据写在表的最后一列。容差从不为了通过测试而放宽："
        "不是方法差别造成的差值视为程序错误。</p>\n<nav><ol>\n");
    for (const QJsonValue &v : list) {
        const QJsonObject ex = v.toObject();
        page += QStringLiteral("<li><a href=\"#%1\">%1　%2</a></li>\n")
                    .arg(esc(ex.value(QStringLiteral("id")).toString()), esc(ex.value(QStringLiteral("title")).toString()));
    }
    page += QStringLiteral("</ol></nav>\n") + body + QStringLiteral("</body>\n</html>\n");
    return page;
}

} // namespace

class TestValidation : public QObject {
    Q_OBJECT
    QJsonArray list;
    Outputs outputs;

private Q_SLOTS:
    void initTestCase()
    {
        list = examples();
        QVERIFY2(!list.isEmpty(), "tests/validation/examples.json holds no examples");
        for (const QJsonValue &v : list)
            outputs.append(runExample(v.toObject()));
    }

    // Every published figure of every example within its tolerance.
    void example_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < list.size(); ++i)
            QTest::newRow(qPrintable(list.at(i).toObject().value(QStringLiteral("id")).toString())) << i;
    }
    void example()
    {
        QFETCH(int, index);
        const QJsonObject ex = list.at(index).toObject();
        const QJsonArray runs = runsOf(ex);
        QVERIFY(!runs.isEmpty());
        QStringList faults;
        for (int k = 0; k < runs.size(); ++k) {
            const QJsonObject run = runs.at(k).toObject();
            const TestSupport::CliRun &r = outputs.at(index).at(k);
            const QString command = QStringLiteral("pluvix-cli ") + arguments(run).join(u' ');
            if (r.code != 0) {
                faults << QStringLiteral("%1 → exit %2: %3").arg(command).arg(r.code).arg(r.err);
                continue;
            }
            const QJsonArray figures = run.value(QStringLiteral("figures")).toArray();
            QVERIFY2(!figures.isEmpty(), qPrintable(command + QStringLiteral(": a run without figures")));
            for (const QJsonValue &fv : figures) {
                const QJsonObject f = fv.toObject();
                QVERIFY2(!f.value(QStringLiteral("why")).toString().isEmpty(), "every tolerance states its reason");
                const Reading reading = read(f, r.out);
                const Check c = check(f, reading);
                if (!reading.found)
                    faults << QStringLiteral("%1: %2: %3\n%4").arg(command, f.value(QStringLiteral("name")).toString(),
                                                                   reading.why, r.out);
                else if (!c.within)
                    faults << QStringLiteral("%1: %2: printed %3, program %4 (%5), difference %6 beyond %7")
                                  .arg(command, f.value(QStringLiteral("name")).toString(),
                                       f.value(QStringLiteral("printed")).toString(), reading.text,
                                       NumberText::G(reading.value), NumberText::G(c.difference),
                                       NumberText::G(c.allowed));
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The table holds what the verification claims: eight examples or more from four
    // sources or more, each with its citation, problem and method note.
    void coverage()
    {
        QSet<QString> sources;
        QSet<QString> ids;
        for (const QJsonValue &v : list) {
            const QJsonObject ex = v.toObject();
            for (const char *key : {"id", "title", "source", "address", "problem", "method", "sourceKey"})
                QVERIFY2(!ex.value(QLatin1String(key)).toString().isEmpty(),
                         qPrintable(ex.value(QStringLiteral("id")).toString() + QStringLiteral(" lacks ") + QLatin1String(key)));
            QVERIFY2(!ids.contains(ex.value(QStringLiteral("id")).toString()), "example ids are unique");
            ids.insert(ex.value(QStringLiteral("id")).toString());
            sources.insert(ex.value(QStringLiteral("sourceKey")).toString());
        }
        QVERIFY(list.size() >= 8);
        QVERIFY(sources.size() >= 4);
    }

    // The manual points to the page, and the page beside it is the one it names.
    void linkedFromManual()
    {
        const QString manual = QString::fromUtf8(
            TestSupport::readFile(QFileInfo(pagePath()).dir().filePath(QStringLiteral("软件说明书.html"))));
        QVERIFY(manual.contains(QStringLiteral("href=\"%1\"").arg(QFileInfo(pagePath()).fileName())));
    }

    // The manual page is the rendering of this table and these runs.
    void page()
    {
        const QString rendered = renderPage(list, outputs);
        if (qEnvironmentVariableIntValue("PLUVIX_WRITE_VALIDATION_PAGE") == 1) {
            TestSupport::writeFile(pagePath(), rendered.toUtf8());
            return;
        }
        const QByteArray stored = TestSupport::readFile(pagePath());
#ifdef Q_OS_WIN
        // The page prints the compiled formulas' A and b to 9 and 10 digits. The fit of
        // Shenzhen's P = 5 a table is ill-conditioned (A, b and n pull together), so the
        // last bits of MinGW's pow and log move its A and b in the 10th digit and the
        // printed A by one unit of its last place; every figure still meets its
        // tolerance (above). The page is written from the Linux build.
        if (stored != rendered.toUtf8())
            QSKIP("the page's last printed digits follow the maths library (the Linux build writes it)");
#endif
        if (stored != rendered.toUtf8()) {
            const QString fresh = QDir::currentPath() + QStringLiteral("/计算验证.html");
            TestSupport::writeFile(fresh, rendered.toUtf8());
            QFAIL(qPrintable(QStringLiteral("doc/计算验证.html differs from the examples and the program's figures; "
                                            "the rendered page is %1 (PLUVIX_WRITE_VALIDATION_PAGE=1 writes it in place)")
                                 .arg(fresh)));
        }
    }
};

QTEST_GUILESS_MAIN(TestValidation)
#include "tst_validation.moc"
