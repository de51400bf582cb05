#pragma once
// The test sweep over the whole formula database: every province, city and formula
// (every picker item of a city whose formula the user picks, else once through the
// city's selection route), P 1…20 and 25…50 in steps of 5, t 1…120 minutes. Each
// failed evaluation is collected with its place, P, t and message.
#include <QList>
#include <QString>

#include <functional>

class StormCalcCore;

struct SweepError {
    QString province;
    QString city;
    QString formula; // picker caption of the formula, empty for a route
    int P = 0;
    int t = 0;
    QString className;
    QString message;
    // "广东--从化 重现期=1 降雨历时=5 类名称:CoreError,信息:…" (the formula after the place
    // when there is one).
    QString text() const;
};

struct SweepProgress {
    qint64 evaluations = 0;
    qint64 errors = 0;
    qint64 elapsedMs = 0;
    // "总用时：12.3秒 个数:4个"
    QString caption() const;
};

struct SweepResult {
    qint64 evaluations = 0;
    QList<SweepError> errors;
    bool cancelled = false;
};

// The recurrence periods of the sweep: 1…20, then 25…50 in steps of 5.
QList<int> SweepRepeatYears();

// Runs the sweep on the session's database and custom formulas, as the detailed mode
// computes (no sizing, no book shown). progress is called after every city of every
// period; returning false stops the sweep. The 甘肃-平凉 periods 1 and 4 are refused by
// the input rules before any formula is evaluated and are not counted. The session is
// left on the last city swept.
SweepResult RunSweep(StormCalcCore &state, const std::function<bool(const SweepProgress &)> &progress = {});
