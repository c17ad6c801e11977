// LcAmDBusServer: the viewer's automation document on the session bus. One
// bus name per running instance ("org.tarnwick.Amberly.Pid<pid>"), the
// document at object path "/Document" under interface
// "org.tarnwick.Amberly.Document". Methods and properties are read from the
// document's member table, so the bus offers exactly the members that
// in-process callers and scripts see: each call becomes one Invoke by
// name, with its arguments checked against the member's declared types
// (double, 32-bit integer, text) before the member runs.
#pragma once

#include <QDBusVirtualObject>
#include <QString>

struct IDispatch;

class LcAmDBusServer : public QDBusVirtualObject
{
public:
    static constexpr const char *kInterface = "org.tarnwick.Amberly.Document";
    static constexpr const char *kPath = "/Document";
    // The bus name of the instance with process id pid.
    static QString ServiceName(long long pid);

    // Serves object (whose type information must be its member table).
    explicit LcAmDBusServer(IDispatch *object, QObject *parent = nullptr);
    ~LcAmDBusServer() override;

    // Registers the object and this process's bus name on the session bus;
    // false (with the reason on standard error) when there is no bus or the
    // name is taken.
    bool Register();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    IDispatch *m_object;
};
