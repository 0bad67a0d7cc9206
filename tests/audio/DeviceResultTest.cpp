// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/DeviceResult.h"

#include <QTest>

using namespace orva;
using Fault = DeviceResult::ServerFault;

class DeviceResultTest : public QObject
{
    Q_OBJECT

private slots:
    void serverFaultsKeepTheirNamesAndRetries_data();
    void serverFaultsKeepTheirNamesAndRetries();
};

void DeviceResultTest::serverFaultsKeepTheirNamesAndRetries_data()
{
    QTest::addColumn<DeviceResult>("result");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("retry");
    // All five server faults are worth another try, whichever backend reported them.
    QTest::newRow("no such device")
        << DeviceResult::of(Fault::NoSuchDevice) << "PA_ERR_NOENTITY" << true;
    QTest::newRow("refused") << DeviceResult::of(Fault::Refused) << "PA_ERR_CONNECTIONREFUSED"
                             << true;
    QTest::newRow("timed out") << DeviceResult::of(Fault::TimedOut) << "PA_ERR_TIMEOUT" << true;
    QTest::newRow("gone") << DeviceResult::of(Fault::Gone) << "PA_ERR_CONNECTIONTERMINATED" << true;
    QTest::newRow("busy") << DeviceResult::of(Fault::Busy) << "PA_ERR_BUSY" << true;
    QTest::newRow("libpulse's own") << DeviceResult::fromPulseError(1) << "PA_ERR_ACCESS" << false;
    QTest::newRow("the mixer's") << DeviceResult(DeviceResult::kBadFormat) << "DSERR_BADFORMAT"
                                 << false;
    QTest::newRow("no driver yet")
        << DeviceResult(DeviceResult::kNoDriver) << "DSERR_NODRIVER" << true;
    // Even success has a name for the log, and it is not worth retrying.
    QTest::newRow("ok") << DeviceResult::ok() << "NO ERROR" << false;
}

// Both backends report a server's faults in one vocabulary; the log keeps the names it has
// always had, and what is worth another try stays so.
void DeviceResultTest::serverFaultsKeepTheirNamesAndRetries()
{
    QFETCH(DeviceResult, result);
    QFETCH(QString, name);
    QFETCH(bool, retry);
    QCOMPARE(result.name(), name);
    QCOMPARE(result.isWorthRetrying(), retry);
    // The expected line pins the exact log format for every row, the two blanks before the mark
    // number and the closing newline included.
    QCOMPARE(result.logLine(110), QStringLiteral("DSound Error [mark  110]: %1\n").arg(name));
}

QTEST_GUILESS_MAIN(DeviceResultTest)
#include "DeviceResultTest.moc"
