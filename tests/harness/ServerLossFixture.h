// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WavBytes.h"
#include "audio/AudioSession.h"
#include "audio/ORVA_Wave.h"
#include "fakes/RecordingMessageBoxes.h"
#include "support/Clock.h"

#include <QTest>

#include <memory>

namespace orva::test {

/// What the tests of a lost sound server share, whichever backend: a session of the program
/// whose boxes are recorded and whose waits between attempts are counted, not waited.
class ServerLossFixture
{
public:
    /// A sound of 100 ms, loud enough for the voice key.
    static ORVA_Wave tone()
    {
        ORVA_Wave wave;
        (void)wave.setFormat(44100, 16);
        QList<qint16> samples(4410);
        for (int i = 0; i < samples.size(); ++i)
            samples[i] = qint16((i % 100) * 200 - 10000);
        wave.appendBlock(WavBytes::samples16(samples));
        return wave;
    }

    /// From the test's init(): a fresh session, the program's current one.
    void startSession()
    {
        m_boxes.boxes.clear();
        m_waits.clear();
        m_session = std::make_unique<AudioSession>(m_clock);
        m_session->setMessageBoxes(&m_boxes);
        m_session->setRetryWait([this](int ms) { m_waits.append(ms); });
        AudioSession::setCurrent(m_session.get());
    }

    /// From the test's cleanup().
    void endSession()
    {
        AudioSession::setCurrent(nullptr);
        m_session.reset();
    }

    /// `wave` played when the output does not open: every attempt, then the player's box, and
    /// no sound.
    void playIntoAnOutputThatDoesNotOpen(ORVA_Wave &wave)
    {
        wave.play(false, false);
        QCOMPARE(m_waits, QList<int>(9, 500));
        QCOMPARE(m_boxes.boxes.size(), 1);
        QCOMPARE(m_boxes.boxes[0].title, QStringLiteral("ERROR"));
        QCOMPARE(m_boxes.boxes[0].text, QStringLiteral("Fehler bei Create DirectSoundPuffer 00"));
        QVERIFY(!wave.playStartUs());
    }

protected:
    SteadyClock m_clock;
    std::unique_ptr<AudioSession> m_session;
    RecordingMessageBoxes m_boxes;
    QList<int> m_waits;
};

} // namespace orva::test
