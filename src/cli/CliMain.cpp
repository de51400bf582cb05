// pluvix-cli: the program's core without its window, on the same database and the
// same custom files beside the executable.
#include "PluvixConfig.h"
#include "CliHeap.h"
#include "CliOutput.h"
#include "Verbs.h"
#include "base/CoreError.h"
#include "data/FormulaDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <QRegularExpression>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace Cli {

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

int fail(const QString &message)
{
    out().flush();
    err() << QStringLiteral("出错：") << PlainCalcError(message) << Qt::endl;
    return 1;
}

int failUnlessIntensity(double q)
{
    if (std::isfinite(q) && q > 0)
        return 0;
    return fail(QStringLiteral("暴雨强度q=%1 L/(s·ha) 不是正数，不能作为计算结果，请检查公式参数").arg(q));
}

int failUnlessSized(const QString &book)
{
    for (const QString &line : withLf(book).split(u'\n')) {
        static const QRegularExpression notFinite(QStringLiteral("\\b(inf|nan)\\b"), QRegularExpression::CaseInsensitiveOption);
        if (line.trimmed().startsWith(u'×'))
            return fail(QStringLiteral("未能完成选管：") + line.trimmed().mid(1).trimmed());
        if (notFinite.match(line).hasMatch())
            return fail(QStringLiteral("计算结果超出数值范围：") + line.trimmed());
    }
    return 0;
}
const QString usagePrefix = QStringLiteral("usage: pluvix-cli [--program-folder DIR] [--db FILE] ");

int usage(const QString &line)
{
    err() << usagePrefix << line << Qt::endl;
    return 2;
}

bool wantsHelp(const QStringList &args)
{
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

int help(const QString &line)
{
    out() << usagePrefix << line << Qt::endl;
    return 0;
}

bool selectPlace(StormCalcCore &core, const QString &province, const QString &city)
{
    if (!PlaceLists::Contains(core.provinceList(), province.trimmed())) {
        fail(QStringLiteral("没有这个省/直辖市：%1").arg(province));
        return false;
    }
    core.selectProvince(province);
    if (!PlaceLists::Contains(core.cityList(), city.trimmed())) {
        fail(QStringLiteral("%1没有这个市/地：%2").arg(province, city));
        return false;
    }
    core.selectCity(city);
    return true;
}

int badArgument(const QString &why, const QString &usageLine)
{
    err() << why << Qt::endl;
    return usage(usageLine);
}

QString withLf(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int chooseFormula(StormCalcCore &core, const QString &province, const QString &city, bool mainFormula,
                  int formulaNumber, const QString &usageLine, FormulaChoice &choice)
{
    if (!selectPlace(core, province, city))
        return 1;
    choice.mainFormula = mainFormula;
    choice.view = LoadCityFormulas(core, province, city, mainFormula);
    if (choice.view.uncheckMainOption) {
        // As the window does: the option is switched off, the list built again, and the
        // warning shown.
        err() << choice.view.warning << Qt::endl;
        choice.mainFormula = false;
        choice.view = LoadCityFormulas(core, province, city, false);
    }
    if (!choice.view.message.isEmpty())
        return fail(choice.view.message);
    int item = choice.view.selectedIndex;
    if (formulaNumber > 0) {
        if (!choice.view.pickerEnabled)
            return badArgument(QStringLiteral("%1-%2 按P-t自动选择公式，--formula 只能与 --main-formula 一起使用")
                                   .arg(province, city),
                               usageLine);
        if (formulaNumber > choice.view.items.size())
            return badArgument(
                QStringLiteral("%1-%2 只有%3个公式").arg(province, city).arg(choice.view.items.size()), usageLine);
        item = formulaNumber - 1;
    }
    choice.formulaIndex = item >= 0 && item < choice.view.items.size() ? choice.view.items.at(item).formulaIndex : -1;
    return 0;
}

int failNotComputed(const CalcOutcome &outcome, const FormulaChoice &choice, const QString &province,
                    const QString &city)
{
    QString why = outcome.area.panelCaption;
    if (why.isEmpty()) {
        const QStringList lines = withLf(outcome.book).split(u'\n', Qt::SkipEmptyParts);
        if (lines.size() > 1)
            why = lines.last();
    }
    if (why.isEmpty())
        why = choice.view.items.isEmpty() ? QStringLiteral("%1-%2 没有暴雨强度公式").arg(province, city)
                                          : QStringLiteral("%1-%2 没有计算暴雨强度").arg(province, city);
    return fail(why);
}

} // namespace Cli

int main(int argc, char **argv)
{
    Cli::prepareHeap();
    // Writing a PDF lays text out with fonts, which needs the graphical application. On
    // Linux it runs on the offscreen platform, so no display is needed. Windows keeps its
    // own platform (which shows no window either): there the offscreen platform finds no
    // fonts (it reads a fonts folder beside Qt's libraries), and every character of the
    // PDF would be drawn as a box.
    bool pdf = false;
    for (int i = 1; i < argc; ++i)
        pdf = pdf || qstrcmp(argv[i], "--pdf") == 0;
#ifndef Q_OS_WIN
    if (pdf && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // Standard error carries the tool's own messages; the platform's notes (a missing
    // runtime folder and the like) would read as errors to a script.
    if (pdf)
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                fprintf(stderr, "%s\n", qUtf8Printable(message));
        });
    Cli::prepareOutput();
    const std::unique_ptr<QCoreApplication> app(pdf ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    QStringList args = QCoreApplication::arguments().mid(1);
    const QString verbs = QStringLiteral("places | formulas PROVINCE CITY | q … | book … | network … | idf … | chicago … | fit … | sweep");

    StormCalcCore core;
    core.setProgramFolder(QCoreApplication::applicationDirPath());
    QString dbFile;
    // Help before the verb (or the verb "help"): the general line and every verb's own.
    bool generalHelp = false;
    while (!args.isEmpty() && args.first().startsWith(u'-')) {
        const QString opt = args.takeFirst();
        if (opt == u"--help" || opt == u"-h") {
            generalHelp = true;
            break;
        }
        if (args.isEmpty())
            return Cli::usage(verbs);
        if (opt == u"--program-folder")
            core.setProgramFolder(args.takeFirst());
        else if (opt == u"--db")
            dbFile = args.takeFirst();
        else
            return Cli::usage(verbs);
    }
    generalHelp = generalHelp || (!args.isEmpty() && args.first() == u"help");
    if (args.isEmpty() && !generalHelp)
        return Cli::usage(verbs);

    const std::map<QString, std::function<int(StormCalcCore &, const QStringList &)>> table = {
        {QStringLiteral("places"), runPlaces},
        {QStringLiteral("formulas"), runFormulas},
        {QStringLiteral("q"), runQ},
        {QStringLiteral("sweep"), runSweep},
        {QStringLiteral("book"), runBook},
        {QStringLiteral("network"), runNetwork},
        {QStringLiteral("idf"), runIdf},
        {QStringLiteral("chicago"), runChicago},
        {QStringLiteral("fit"), runFit},
    };
    if (generalHelp) {
        Cli::help(QStringLiteral("VERB …"));
        for (const auto &entry : table)
            entry.second(core, {QStringLiteral("--help")});
        return 0;
    }
    const auto verb = table.find(args.first());
    if (verb == table.end())
        return Cli::usage(verbs);
    // A verb's help needs no database: the verb answers it before touching the session.
    if (Cli::wantsHelp(args.mid(1)))
        return verb->second(core, args.mid(1));

    QString tempCopy;
    int code = 1;
    try {
        QString path = dbFile;
        if (path.isEmpty())
            path = tempCopy = ExtractFormulaDatabase();
        switch (core.openDatabase(path, QByteArray(PLUVIX_DB_KEY))) {
        case FormulaDatabase::OpenResult::Ok:
            for (const QString &e : core.customFormulaErrors())
                Cli::err() << e << Qt::endl;
            code = verb->second(core, args.mid(1));
            break;
        case FormulaDatabase::OpenResult::FileMissing:
            code = Cli::fail(FormulaDatabase::missingFileMessage());
            break;
        case FormulaDatabase::OpenResult::OpenFailed:
            code = Cli::fail(core.database().errorText);
            break;
        case FormulaDatabase::OpenResult::WrongVersion:
            code = Cli::fail(core.database().errorText); // the window ends without a word; a script needs the reason
            break;
        }
    } catch (const CoreError &e) {
        code = Cli::fail(e.message());
    }
    // A full disk or a closed output shows here at the latest: never exit 0 with the text cut.
    if (!Cli::finishOutput() && code == 0)
        code = 1;
    core.closeDatabase();
    if (!tempCopy.isEmpty())
        QFile::remove(tempCopy);
    return code;
}
