// The network file (2.00, and 1.20 for a plain chain) and the CSV pair import.
#include "TestSupport.h"

#include "base/CoreError.h"
#include "base/TextFile.h"
#include "data/DetailDataFile.h"
#include "netdesign/NetworkCsv.h"
#include "netdesign/NetworkFile.h"

#include <QtTest>

class TestNetworkFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void treeRoundTrip();
    void chainSavedAs120();
    void oldReaderRefusesNetworkFile();
    void badNetworkFile_data();
    void badNetworkFile();
    void csvPair_data();
    void csvPair();
    void csvErrors_data();
    void csvErrors();
};

namespace {

// Three nodes joined by two segments: Y1→Y2 is a pipe and Y2→出口 is a trapezoidal ditch. Nodes Y1
// and 出口 carry ground levels, which per chainSavedAs120 is enough to make the document save as a
// 2.00 network file rather than a 1.20 chain.
NetworkDocument sampleTree()
{
    NetworkDocument doc;
    doc.settings.province = QStringLiteral("北京");
    doc.settings.city = QStringLiteral("北京");
    doc.settings.repeatYear = QStringLiteral("3.00");
    doc.settings.stormTime = QStringLiteral("10.00");
    doc.settings.material = QStringLiteral("HDPE双壁波纹管");
    doc.settings.defaultSlope = QStringLiteral("3.000");
    doc.rules.minCoverFootway_m = 0.8;
    doc.rules.ownAreaCheck = false;
    doc.recalc = true;
    NetNode a{QStringLiteral("Y1"), 100.85, NodeKind::Manhole, 12.5, -3.25};
    // Every optional field is left empty here, so the round trip checks that absent values come
    // back absent rather than as zero.
    NetNode b{QStringLiteral("Y2"), std::nullopt, NodeKind::Manhole, std::nullopt, std::nullopt};
    NetNode c{QStringLiteral("出口"), 99.1, NodeKind::Outfall, std::nullopt, std::nullopt};
    doc.nodes = {a, b, c};
    NetSegment s1;
    s1.label = QStringLiteral("Y1-Y2");
    s1.from = QStringLiteral("Y1");
    s1.to = QStringLiteral("Y2");
    s1.data.D_管段长度_m = 40.125;
    s1.data.D_本段汇水面积_ha = 0.1 + 0.2; // a value with 17 significant digits
    s1.data.D_径流系数 = 0.65;
    s1.data.D_重现期_y = 3;
    s1.data.D_管道材质 = QStringLiteral("HDPE双壁波纹管");
    s1.data.D_管径mm = 400;
    s1.startDepth_m = 1.2;
    s1.place = CoverPlace::Footway;
    NetSegment s2;
    s2.from = QStringLiteral("Y2");
    s2.to = QStringLiteral("出口");
    s2.data.D_管段长度_m = 30;
    s2.data.D_管道材质 = QStringLiteral("梯形明沟");
    s2.data.D_粗糙系数 = 0.025;
    s2.data.D_沟底宽_m = 0.6;
    s2.data.D_沟边坡系数 = 1.5;
    s2.data.D_沟深度_m = 0.35;
    doc.segments = {s1, s2};
    return doc;
}

} // namespace

// Saves the sample, checks for a UTF-8 byte order mark and CRLF line ends, loads it, and saves the
// loaded copy again. The byte-for-byte match is what catches any field that was dropped or
// rounded.
void TestNetworkFile::treeRoundTrip()
{
    const NetworkDocument doc = sampleTree();
    QVERIFY(!NetworkFile::SavesAsChain(doc));
    const QString path = TestSupport::tempDir() + QStringLiteral("/net.txt");
    NetworkFile::Save(path, doc);
    // Read into memory now, because `again` names the same file and the second save overwrites it.
    const QByteArray bytes = TestSupport::readFile(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.contains("\r\n"));
    const NetworkDocument back = NetworkFile::Load(path);
    // Saved again, the same bytes: nothing was lost or rounded.
    const QString again = TestSupport::tempDir() + QStringLiteral("/net.txt");
    NetworkFile::Save(again, back);
    QCOMPARE(TestSupport::readFile(again), bytes);
    QCOMPARE(back.nodes.size(), 3);
    QCOMPARE(back.nodes[0].x_m, std::optional<double>(12.5));
    // Y2 had no ground level, and it must still have none after loading.
    QVERIFY(!back.nodes[1].ground_m);
    QCOMPARE(back.nodes[2].kind, NodeKind::Outfall);
    QCOMPARE(back.segments[0].data.D_本段汇水面积_ha, 0.1 + 0.2);
    QCOMPARE(back.segments[0].startDepth_m, std::optional<double>(1.2));
    QCOMPARE(back.segments[0].place, CoverPlace::Footway);
    QCOMPARE(back.segments[1].data.D_沟边坡系数, 1.5);
    QCOMPARE(back.rules.minCoverFootway_m, 0.8);
    QVERIFY(!back.rules.ownAreaCheck);
    QVERIFY(back.recalc);
    QCOMPARE(back.settings.city, QStringLiteral("北京"));
}

// Loads a 1.20 fixture that forms a plain chain and saves it. The saved file must stay readable by
// DetailDataFile with segments identical to the fixture's.
void TestNetworkFile::chainSavedAs120()
{
    const QString fixture = TestSupport::fixture(QStringLiteral("network/beijing120.txt"));
    const NetworkDocument doc = NetworkFile::Load(fixture);
    QVERIFY(doc.isPlainChain());
    const QString path = TestSupport::tempDir() + QStringLiteral("/chain.txt");
    NetworkFile::Save(path, doc);
    // A 1.20 file, read by the detailed-calculation reader as it always was.
    const DetailDataFile::Content a = DetailDataFile::Load(fixture), b = DetailDataFile::Load(path);
    // The first line must carry the 1.20 version tag, not 2.00.
    QVERIFY(TextFile::read(path).lines.first().contains(QStringLiteral("版本号1.20")));
    QCOMPARE(b.segments.size(), a.segments.size());
    // Segments are compared through their text form, so any field the detail reader writes counts
    // toward the match.
    for (qsizetype i = 0; i < a.segments.size(); ++i)
        QCOMPARE(DetailDataFile::SegmentToText(b.segments[i]), DetailDataFile::SegmentToText(a.segments[i]));
    // Saved once more, byte for byte the same.
    const QString again = TestSupport::tempDir() + QStringLiteral("/chain.txt");
    NetworkFile::Save(again, NetworkFile::Load(path));
    QCOMPARE(TestSupport::readFile(again), TestSupport::readFile(path));
    // A ground level makes it a network file.
    NetworkDocument withGround = doc;
    // Changing one node's ground level on a copy is enough to turn off the chain form.
    withGround.nodes[0].ground_m = 50;
    QVERIFY(!NetworkFile::SavesAsChain(withGround));
}

// A 2.00 file must be rejected by the old reader with its own not-a-detail-file message, not
// misread as a chain.
void TestNetworkFile::oldReaderRefusesNetworkFile()
{
    const QString path = TestSupport::tempDir() + QStringLiteral("/net.txt");
    NetworkFile::Save(path, sampleTree());
    try {
        DetailDataFile::Load(path);
        QFAIL("the detailed-calculation reader took a network file");
    } catch (const CoreError &e) {
        QCOMPARE(e.message(), DetailDataFile::NotADetailFileMessage());
    }
}

void TestNetworkFile::badNetworkFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString head = QStringLiteral("室外雨水管网文件，版本号2.00，x\n");
    QTest::newRow("not a file") << QStringLiteral("hello\n") << NetworkFile::NotANetworkFileMessage();
    // A higher version is reported as probably saved by a newer program, not as "not a network
    // file".
    QTest::newRow("newer version") << QStringLiteral("室外雨水管网文件，版本号3.00，x\n")
                                   << QStringLiteral("第1行：不认识的管网文件版本（本程序读取版本号2.00）：该文件可能由更新的版本保存");
    // Node rows are label|ground|kind|x|y, in the same order as NetNode's fields in sampleTree.
    // The empty x and y are allowed; only the kind is wrong.
    QTest::newRow("node kind") << head + QStringLiteral("[检查井]\n1|5|pit||\n")
                               << QStringLiteral("第3行：检查井类型“pit”应为 manhole 或 outfall");
    QTest::newRow("ground") << head + QStringLiteral("[检查井]\n1|5x|manhole||\n")
                            << QStringLiteral("第3行：地面标高“5x”不是有效的数值");
    QTest::newRow("rule") << head + QStringLiteral("[规则]\nmin_diameter=300\n") << QStringLiteral("第3行：不认识的规则“min_diameter”");
    QTest::newRow("short segment") << head + QStringLiteral("[管段]\n1-2|1|2|carriageway||1|2\n")
                                   << QStringLiteral("第3行：只有2项，应有24项");
}

// Parse gets the lines directly, with no file reading or encoding step. Each row must throw a
// CoreError with exactly the expected message, and a parse that returns fails the test.
void TestNetworkFile::badNetworkFile()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        NetworkFile::Parse(text.split(u'\n'));
        QFAIL("accepted");
    } catch (const CoreError &e) {
        QCOMPARE(e.message(), message);
    }
}

// The same two tables in four byte forms, all of which must parse to the same document. The quoted
// label and the blank trailing cells of the second segment test quote stripping and defaults.
void TestNetworkFile::csvPair_data()
{
    QTest::addColumn<QByteArray>("nodes");
    QTest::addColumn<QByteArray>("segments");
    const QByteArray nodes = "node,ground_m,kind,x,y\nY1,100.85,manhole,1,2\nY2,100.62,manhole,,\n出口,100.4,outfall,,\n";
    const QByteArray segs = "segment,from,to,length_m,area_ha,psi,P,extra_ls,material,slope_permille,start_depth_m\n"
                            "Y1-Y2,Y1,Y2,250,1.5,0.6,3,5,HDPE双壁波纹管,4,0.8\n"
                            "\"Y2-出口\",Y2,出口,30,0.5,0.6,3,,,,\n";
    QTest::newRow("utf-8") << nodes << segs;
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + nodes << QByteArray("\xEF\xBB\xBF") + segs;
    // GBK bytes with no byte order mark, so the parser has to work out the encoding from the bytes
    // themselves.
    QTest::newRow("gbk") << TextFile::toGbk(QString::fromUtf8(nodes)) << TextFile::toGbk(QString::fromUtf8(segs));
    // Every segment line first gets ",,\r\n", then the header alone loses the two commas again.
    // Each data row thus ends with two empty extra cells, for example "…,4,0.8,,\r\n", and these
    // must be accepted.
    QTest::newRow("crlf, trailing commas") << QByteArray(nodes).replace("\n", "\r\n")
                                           << QByteArray(segs).replace("\n", ",,\r\n").replace("start_depth_m,,", "start_depth_m");
}

// Parses each variant, checks the values, then writes both tables out and parses them again. The
// writers' texts must be stable across that second pass.
void TestNetworkFile::csvPair()
{
    QFETCH(QByteArray, nodes);
    QFETCH(QByteArray, segments);
    NetworkCsv::Options o;
    // Applied to the second segment, whose material cell is empty, as checked below.
    o.defaultMaterial = QStringLiteral("钢筋混凝土管");
    const NetworkDocument doc = NetworkCsv::Parse(nodes, QStringLiteral("N.csv"), segments, QStringLiteral("S.csv"), o);
    QCOMPARE(doc.nodes.size(), 3);
    QCOMPARE(doc.nodes[2].label, QStringLiteral("出口"));
    QCOMPARE(doc.nodes[2].kind, NodeKind::Outfall);
    QCOMPARE(doc.nodes[0].ground_m, std::optional<double>(100.85));
    QCOMPARE(doc.nodes[0].y_m, std::optional<double>(2));
    QVERIFY(!doc.nodes[1].x_m);
    QCOMPARE(doc.segments.size(), 2);
    const NetSegment &a = doc.segments[0], &b = doc.segments[1];
    QCOMPARE(a.data.D_管段长度_m, 250.0);
    QCOMPARE(a.data.D_附加流量_ls, 5.0);
    QCOMPARE(a.data.D_坡度千分之, 4.0);
    QCOMPARE(a.startDepth_m, std::optional<double>(0.8));
    QCOMPARE(b.label, QStringLiteral("Y2-出口"));
    QCOMPARE(b.data.D_管道材质, QStringLiteral("钢筋混凝土管"));
    QCOMPARE(b.data.D_坡度千分之, 0.0); // the default slope
    QVERIFY(!b.startDepth_m);
    // Written back and read again, the same network.
    const NetworkDocument again = NetworkCsv::Parse(NetworkCsv::NodesText(doc), QStringLiteral("N.csv"),
                                                    NetworkCsv::SegmentsText(doc), QStringLiteral("S.csv"), o);
    QCOMPARE(NetworkCsv::SegmentsText(again), NetworkCsv::SegmentsText(doc));
    QCOMPARE(NetworkCsv::NodesText(again), NetworkCsv::NodesText(doc));
}

// Each message names the file, the 1-based row and, where there is one, the column with its header
// name.
void TestNetworkFile::csvErrors_data()
{
    QTest::addColumn<QByteArray>("nodes");
    QTest::addColumn<QByteArray>("segments");
    QTest::addColumn<QString>("message");
    const QByteArray n = "node,ground_m,kind\n1,10,manhole\n2,9,outfall\n";
    const QByteArray h = "segment,from,to,length_m,area_ha,psi,P,extra_ls,material,slope_permille,start_depth_m\n";
    // "5O" ends in a letter O, not a zero.
    QTest::newRow("number") << n << h + "1-2,1,2,5O,1,0.6,3,0,HDPE双壁波纹管,3,\n"
                            << QStringLiteral("文件“S.csv”第2行第4列（length_m）：“5O”不是有效的数值");
    QTest::newRow("psi") << n << h + "1-2,1,2,50,1,1.6,3,0,HDPE双壁波纹管,3,\n"
                         << QStringLiteral("文件“S.csv”第2行第6列（psi）：径流系数应大于0且不大于1");
    QTest::newRow("P") << n << h + "1-2,1,2,50,1,0.6,0,0,HDPE双壁波纹管,3,\n"
                       << QStringLiteral("文件“S.csv”第2行第7列（P）：重现期应大于0且不大于1000年");
    QTest::newRow("unknown node") << n << h + "1-2,1,7,50,1,0.6,3,0,HDPE双壁波纹管,3,\n"
                                  << QStringLiteral("文件“S.csv”第2行第3列（to）：检查井“7”不在文件“N.csv”中");
    QTest::newRow("material") << n << h + "1-2,1,2,50,1,0.6,3,0,纸管,3,\n"
                              << QStringLiteral("文件“S.csv”第2行第9列（material）：没有管材“纸管”");
    QTest::newRow("kind") << QByteArray("node,ground_m,kind\n1,10,well\n") << h
                          << QStringLiteral("文件“N.csv”第2行第3列（kind）：“well”应为 manhole 或 outfall");
    // The blank third line is not a node but still counts. The duplicate is therefore reported on
    // row 4, pointing back to row 2, and row 2's empty kind is accepted.
    QTest::newRow("duplicate node") << QByteArray("node,ground_m,kind\n1,10,\n\n1,9,outfall\n") << h
                                    << QStringLiteral("文件“N.csv”第4行第1列（node）：检查井“1”已在第2行出现");
    QTest::newRow("missing column") << QByteArray("node,kind\n") << h
                                    << QStringLiteral("文件“N.csv”第1行：缺少列“ground_m”（表头应为 node,ground_m,kind）");
    QTest::newRow("unknown column") << n << QByteArray("segment,from,to,len\n")
                                    << QStringLiteral("文件“S.csv”第1行第4列：不认识的列名“len”（应为 segment,from,to,length_m,area_ha,psi,p,extra_ls,material,slope_permille,start_depth_m,width_m,side_slope,roughness,place）");
    QTest::newRow("quote") << n << h + "\"1-2,1,2\n" << QStringLiteral("文件“S.csv”第2行：引号没有闭合");
    // Inside quotes, a doubled quote is one literal quote and the comma is data. The first field
    // is therefore `1,"2"`, and the bad number still sits in column 4.
    QTest::newRow("a quoted comma is one field") << n << h + "\"1,\"\"2\"\"\",1,2,5O,1,0.6,3,0,HDPE双壁波纹管,3,\n"
                                                 << QStringLiteral("文件“S.csv”第2行第4列（length_m）：“5O”不是有效的数值");
    // Column 11 is empty and column 13 is an empty trailing cell, so only the non-empty 12th cell
    // is an error.
    QTest::newRow("extra cell") << n << h + "1-2,1,2,50,1,0.6,3,0,HDPE双壁波纹管,3,,9,\n"
                                << QStringLiteral("文件“S.csv”第2行第12列：多出的数据“9”");
    // A ditch material needs width_m, which this header, made for pipes only, lacks.
    QTest::newRow("ditch width") << n << h + "1-2,1,2,50,1,0.6,3,0,矩形明沟,3,\n"
                                 << QStringLiteral("文件“S.csv”第2行：缺少列“width_m”");
    QTest::newRow("empty") << QByteArray() << h << QStringLiteral("文件“N.csv”是空的：第1行应为表头 node,ground_m,kind");
}

void TestNetworkFile::csvErrors()
{
    QFETCH(QByteArray, nodes);
    QFETCH(QByteArray, segments);
    QFETCH(QString, message);
    NetworkCsv::Options o;
    // Only these two materials are accepted, so 纸管 is rejected.
    o.materials = QStringList{QStringLiteral("HDPE双壁波纹管"), QStringLiteral("矩形明沟")};
    try {
        NetworkCsv::Parse(nodes, QStringLiteral("N.csv"), segments, QStringLiteral("S.csv"), o);
        QFAIL("accepted");
    } catch (const CoreError &e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_GUILESS_MAIN(TestNetworkFile)
#include "tst_networkfile.moc"
