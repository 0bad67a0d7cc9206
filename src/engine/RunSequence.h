// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Measurement.h"

#include <QList>

namespace orva {

/// The measurements of one run and where the run stands in them. The current index may stand one
/// before the first measurement (a rejected first syllable) or past the last (the run is over);
/// there is no current measurement then. A plain value, owned by the run model.
class RunSequence
{
public:
    int count() const { return static_cast<int>(m_measurements.size()); }
    const Measurement &at(int i) const { return m_measurements[i]; }
    Measurement &at(int i) { return m_measurements[i]; }
    const QList<Measurement> &measurements() const { return m_measurements; }
    /// Replaces the measurements (run files, sequence filling, a new run); the index goes to 0.
    void assign(QList<Measurement> measurements);

    int currentIndex() const { return m_currentIndex; }
    /// Points at measurement `index`, limited to the sequence, as when a run read back from a
    /// file is carried on where it ended.
    void setCurrentIndex(int index);
    /// The run controller's first and next steps: index 0, index + 1 (past the end at the last).
    void rewind() { m_currentIndex = 0; }
    void advance() { ++m_currentIndex; }
    /// The measurement at the current index; nullptr while there is none.
    Measurement *current();
    const Measurement *current() const;

    /// Clears the current measurement and steps back, so that the next step presents it again.
    void reject();
    /// Sets the result (a MeasurementResult) or the reaction time of the current measurement;
    /// nothing without one.
    void setResult(int result);
    void setReactionTime(int ms);

private:
    QList<Measurement> m_measurements;
    int m_currentIndex = 0;
};

} // namespace orva
