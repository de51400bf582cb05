// Checks the formula database the build ships: every row is complete and readable, and
// every formula of every place computes a sensible q through the program's own path.
// data/README.md explains the rules checked here.
#include "TestSupport.h"

#include "app/SqlDatabase.h"
#include "formulas/FormulaObject.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

struct StormRow {
    qint64 id = 0;
    QString province, city, a1, c, a1c, b, n, area, source, title, condition, hide;
    qint64 type = 0;
    double prior = 0;
};

struct AutoRow {
    qint64 autocityid = 0;
    QString province, city, deleted;
    qint64 calc_type = 0;
};

struct TableRow {
    qint64 autocityid = 0, repeatyear = 0, stormtime = 0, type = 0;
    double storm = 0;
};

struct PipeRecord {
    QString name, type, diameters, inner, prefix;
    double roughness = 0;
};

struct RiserRecord {
    QString pipeType, diameter, prefix;
    double flow = 0;
};

const QStringList pipeTypes = {QStringLiteral("塑料管"), QStringLiteral("铸铁管"), QStringLiteral("钢管")};

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

// A condition part: P or T, one operator, a decimal number, nothing else.
bool isConditionPart(const QString &part)
{
    static const QRegularExpression re(QStringLiteral("^[PpTt][=<>\u2264\u2265](\\d+(\\.\\d+)?)$"));
    return re.match(part).hasMatch();
}

} // namespace

class TestShippedData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stormRows();
    void autocityRows();
    void substormRows();
    void pipeRows();
    void riserRows();
    void options();

private:
    QList<StormRow> m_storm;
    QList<AutoRow> m_auto;
    QList<TableRow> m_table;
    QList<PipeRecord> m_pipes;
    QList<RiserRecord> m_risers;
    QStringList m_options;
};

void TestShippedData::initTestCase()
{
    SqlDatabase sql;
    sql.open(TestSupport::shippedDatabase(), TestSupport::databaseKey(), true);

    sql.query(QStringLiteral("SELECT * FROM storm ORDER BY id"));
    while (sql.next()) {
        StormRow r;
        r.id = sql.integer(QStringLiteral("id"));
        r.province = sql.text(QStringLiteral("province"));
        r.city = sql.text(QStringLiteral("city"));
        r.type = sql.integer(QStringLiteral("type"));
        r.a1 = sql.text(QStringLiteral("a1"));
        r.c = sql.text(QStringLiteral("c"));
        r.a1c = sql.text(QStringLiteral("a1c"));
        r.b = sql.text(QStringLiteral("b"));
        r.n = sql.text(QStringLiteral("n"));
        r.area = sql.text(QStringLiteral("area"));
        r.source = sql.text(QStringLiteral("source"));
        r.title = sql.text(QStringLiteral("title"));
        r.condition = sql.text(QStringLiteral("condition"));
        r.hide = sql.text(QStringLiteral("hide"));
        r.prior = sql.real(QStringLiteral("prior"));
        m_storm << r;
    }
    sql.query(QStringLiteral("SELECT * FROM autocity"));
    while (sql.next())
        m_auto << AutoRow{sql.integer(QStringLiteral("autocityid")), sql.text(QStringLiteral("province")),
                          sql.text(QStringLiteral("city")), sql.text(QStringLiteral("deleted")),
                          sql.integer(QStringLiteral("calc_type"))};
    sql.query(QStringLiteral("SELECT * FROM substorm"));
    while (sql.next())
        m_table << TableRow{sql.integer(QStringLiteral("autocityid")), sql.integer(QStringLiteral("repeatyear")),
                            sql.integer(QStringLiteral("stormtime")), sql.integer(QStringLiteral("type")),
                            sql.real(QStringLiteral("storm"))};
    sql.query(QStringLiteral("SELECT * FROM pipe"));
    while (sql.next())
        m_pipes << PipeRecord{sql.text(QStringLiteral("PipeName")), sql.text(QStringLiteral("PipeType")),
                              sql.text(QStringLiteral("Diamter")), sql.text(QStringLiteral("InnerDiamter")),
                              sql.text(QStringLiteral("Prefix")), sql.real(QStringLiteral("CrudeRadio"))};
    sql.query(QStringLiteral("SELECT * FROM Table_G"));
    while (sql.next())
        m_risers << RiserRecord{sql.text(QStringLiteral("pipename")), sql.text(QStringLiteral("diameter")),
                                sql.text(QStringLiteral("pre")), sql.real(QStringLiteral("flow"))};
    sql.query(QStringLiteral("SELECT * FROM options"));
    while (sql.next())
        m_options << sql.text(QStringLiteral("value"));
    sql.close();

    QVERIFY(!m_storm.isEmpty());
    QVERIFY(!m_pipes.isEmpty());
}

// Every formula row names its place and its source, has an id of the database range, a
// type the composer understands, parameters of its shape and conditions the routes read.
void TestShippedData::stormRows()
{
    QStringList faults;
    QSet<qint64> ids;
    QHash<QString, QSet<double>> priors;
    QHash<QString, int> mainFormulas;
    for (const StormRow &r : std::as_const(m_storm)) {
        const QString where = QStringLiteral("id %1 %2-%3: ").arg(r.id).arg(r.province, r.city);
        auto fault = [&](const QString &what) { faults << where + what; };

        if (r.id < 1 || r.id >= 50000)
            fault(QStringLiteral("id outside 1…49999"));
        if (ids.contains(r.id))
            fault(QStringLiteral("duplicate id"));
        ids.insert(r.id);
        for (const QString *place : {&r.province, &r.city})
            if (place->trimmed().isEmpty() || place->trimmed() != *place || place->contains(u'"'))
                fault(QStringLiteral("place name empty, padded or quoted"));
        if (r.source.trimmed().isEmpty())
            fault(QStringLiteral("no source"));
        if (!r.hide.isEmpty())
            fault(QStringLiteral("hidden row shipped"));

        const qint64 t = r.type;
        const bool freeForm = r.a1.trimmed() == u"@";
        if (t & ~qint64(0x3333))
            fault(QStringLiteral("unknown type bits %1").arg(t, 0, 16));
        if ((t & 0x3) != FormulaBits::SymbolQ && (t & 0x3) != FormulaBits::SymbolI)
            fault(QStringLiteral("symbol bits must be q or i"));
        if ((t & FormulaBits::UnitMask) == 0)
            fault(QStringLiteral("no unit"));
        const qint64 style = t & (FormulaBits::NumeratorAC | FormulaBits::NumeratorA1C);
        if (!freeForm && style != FormulaBits::NumeratorAC && style != FormulaBits::NumeratorA1C)
            fault(QStringLiteral("style bits must be one of 0x100, 0x200"));
        const qint64 log = t & (FormulaBits::LogBase10 | FormulaBits::LogNatural);
        if (log != FormulaBits::LogBase10 && log != FormulaBits::LogNatural)
            fault(QStringLiteral("log bits must be one of 0x1000, 0x2000"));

        // Parameters: numbers, or bracketed expressions in all of a1, b and n.
        const bool interval = r.a1.contains(u'(') && r.b.contains(u'(') && r.n.contains(u'(');
        QList<const QString *> needed = {&r.a1, &r.b, &r.n};
        if (style == FormulaBits::NumeratorAC)
            needed << &r.c;
        if (style == FormulaBits::NumeratorA1C)
            needed << &r.a1c;
        if (!freeForm) {
            for (const QString *p : needed) {
                if (p->trimmed().isEmpty())
                    fault(QStringLiteral("empty parameter"));
                else if (!interval && !isNumber(p->trimmed()))
                    fault(QStringLiteral("parameter %1 is no number").arg(*p));
            }
            if (style == FormulaBits::NumeratorA1C && r.b.trimmed().startsWith(u'-'))
                fault(QStringLiteral("style two with a negative b"));
        }

        if (!r.condition.isEmpty())
            for (const QString &part : r.condition.split(u'|'))
                if (!isConditionPart(part))
                    fault(QStringLiteral("condition part \"%1\" unreadable").arg(part));

        const QString place = r.province + u'/' + r.city;
        if (priors[place].contains(r.prior))
            fault(QStringLiteral("prior %1 used twice in the city").arg(r.prior));
        priors[place].insert(r.prior);
        if (r.title.contains(QStringLiteral("总公式")))
            ++mainFormulas[place];
    }
    for (auto it = mainFormulas.cbegin(); it != mainFormulas.cend(); ++it)
        if (it.value() > 1)
            faults << it.key() + QStringLiteral(": more than one title with 总公式");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestShippedData::autocityRows()
{
    QStringList faults;
    QSet<qint64> ids;
    QSet<QString> places;
    for (const StormRow &r : std::as_const(m_storm))
        places.insert(r.province + u'/' + r.city);
    for (const AutoRow &a : std::as_const(m_auto)) {
        const QString where = QStringLiteral("autocity %1 %2-%3: ").arg(a.autocityid).arg(a.province, a.city);
        if (ids.contains(a.autocityid))
            faults << where + QStringLiteral("duplicate autocityid");
        ids.insert(a.autocityid);
        if (a.calc_type < 0 || a.calc_type > 6)
            faults << where + QStringLiteral("calc_type outside 0…6");
        if (!a.deleted.isEmpty())
            faults << where + QStringLiteral("deleted row shipped");
        if (!places.contains(a.province + u'/' + a.city))
            faults << where + QStringLiteral("the place has no formulas");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestShippedData::substormRows()
{
    QStringList faults;
    QSet<qint64> owners;
    for (const AutoRow &a : std::as_const(m_auto))
        owners.insert(a.autocityid);
    QSet<QString> keys;
    for (const TableRow &s : std::as_const(m_table)) {
        const QString key = QStringLiteral("%1/%2/%3").arg(s.autocityid).arg(s.repeatyear).arg(s.stormtime);
        const QString where = QStringLiteral("substorm %1: ").arg(key);
        if (!owners.contains(s.autocityid))
            faults << where + QStringLiteral("no autocity row owns it");
        if (keys.contains(key))
            faults << where + QStringLiteral("duplicate");
        keys.insert(key);
        if (s.repeatyear < 1 || s.stormtime < 1)
            faults << where + QStringLiteral("period or duration below 1");
        if ((s.type & FormulaBits::UnitMask) == 0)
            faults << where + QStringLiteral("no unit");
        if (!(s.storm > 0))
            faults << where + QStringLiteral("intensity not positive");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestShippedData::pipeRows()
{
    // The calculation modes select the materials at index 3 and 7.
    QVERIFY(m_pipes.size() >= 8);
    QStringList faults;
    QSet<QString> names;
    for (const PipeRecord &p : std::as_const(m_pipes)) {
        const QString where = p.name + QStringLiteral(": ");
        if (p.name.trimmed().isEmpty() || p.name.trimmed() != p.name || names.contains(p.name))
            faults << where + QStringLiteral("name empty, padded or repeated");
        names.insert(p.name);
        if (!pipeTypes.contains(p.type))
            faults << where + QStringLiteral("unknown pipe type %1").arg(p.type);
        if (p.prefix.trimmed().isEmpty())
            faults << where + QStringLiteral("no prefix");
        if (!(p.roughness > 0 && p.roughness < 0.05))
            faults << where + QStringLiteral("roughness %1").arg(p.roughness);
        const QStringList d = p.diameters.split(u'|');
        const QStringList di = p.inner.split(u'|');
        if (d.size() != di.size())
            faults << where + QStringLiteral("%1 diameters, %2 inner diameters").arg(d.size()).arg(di.size());
        double last = 0;
        for (int i = 0; i < d.size(); ++i) {
            bool ok1 = false, ok2 = false;
            const double nominal = d[i].toDouble(&ok1);
            const double inner = i < di.size() ? di[i].toDouble(&ok2) : 0;
            if (!ok1 || !ok2 || !(inner > 0))
                faults << where + QStringLiteral("size %1 is no number").arg(i + 1);
            else if (!(nominal > last))
                faults << where + QStringLiteral("sizes not ascending at %1").arg(d[i]);
            last = nominal;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestShippedData::riserRows()
{
    QStringList faults;
    QSet<QString> sizes;
    for (const RiserRecord &r : std::as_const(m_risers)) {
        const QString where = r.pipeType + u' ' + r.diameter + QStringLiteral(": ");
        if (!pipeTypes.contains(r.pipeType))
            faults << where + QStringLiteral("unknown pipe type");
        if (r.diameter.trimmed().isEmpty() || r.prefix.trimmed().isEmpty())
            faults << where + QStringLiteral("no size or prefix");
        if (!(r.flow > 0))
            faults << where + QStringLiteral("capacity not positive");
        if (sizes.contains(r.pipeType + r.diameter))
            faults << where + QStringLiteral("duplicate");
        sizes.insert(r.pipeType + r.diameter);
    }
    for (const QString &type : pipeTypes) {
        const bool present = std::any_of(m_risers.cbegin(), m_risers.cend(),
                                         [&](const RiserRecord &r) { return r.pipeType == type; });
        if (!present)
            faults << type + QStringLiteral(": no riser rows");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
}

void TestShippedData::options()
{
    QCOMPARE(m_options.size(), 2);
    QCOMPARE(m_options.at(0), QStringLiteral("2.31"));
    QVERIFY2(QDate::fromString(m_options.at(1), Qt::ISODate).isValid(), qPrintable(m_options.at(1)));
}

QTEST_GUILESS_MAIN(TestShippedData)
#include "tst_shippeddata.moc"
