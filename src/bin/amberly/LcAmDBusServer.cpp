/*
 * Turns D-Bus calls into IDispatch::Invoke calls on one object, and what they yield into replies.
 * handleMessage finds the member in the object's table with FindMember and hands it to Call, which
 * checks and converts the arguments with ToVariant, invokes the member, and builds either a reply
 * with the converted values or an error through ErrorOf. introspect describes the members of the
 * same table as XML. Clients can reach the object only after Register has put it on the bus.
 */
#include "LcAmDBusServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "dispatch/LcAuMemberTable.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuVariant.h"

namespace
{

const char *const kPropertiesInterface = "org.freedesktop.DBus.Properties";
const char *const kErrorInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
const char *const kErrorUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
const char *const kErrorUnknownProperty = "org.freedesktop.DBus.Error.UnknownProperty";
const char *const kErrorNotSupported = "org.freedesktop.DBus.Error.NotSupported";
const char *const kErrorFailed = "org.freedesktop.DBus.Error.Failed";

// The bus signature of a member type; null for a type the bus face does
// not carry.
const char *Signature(VARTYPE vt)
{
    // A further type needs a case here, in ToVariant, in FromVariant and in both switches of Call.
    switch (vt) {
    case VT_R8:
        return "d";
    case VT_I4:
        return "i";
    case VT_BSTR:
        return "s";
    case VT_BOOL:
        return "b";
    default:
        return nullptr;
    }
}

// A bus value of exactly the member's type as a VARIANT; false when the
// caller sent another type.
bool ToVariant(const QVariant &in, VARTYPE vt, LcAuVariant *out)
{
    // No conversion is tried: a client that sends the integer 3 for a VT_R8 parameter gets false
    // here, and Call answers with InvalidArgs.
    const int type = in.metaType().id();
    switch (vt) {
    case VT_R8:
        if (type != QMetaType::Double)
            return false;
        *out = LcAuVariant::R8(in.toDouble());
        return true;
    case VT_I4:
        if (type != QMetaType::Int)
            return false;
        *out = LcAuVariant::I4(in.toInt());
        return true;
    case VT_BOOL:
        if (type != QMetaType::Bool)
            return false;
        *out = LcAuVariant::Bool(in.toBool());
        return true;
    case VT_BSTR: {
        if (type != QMetaType::QString)
            return false;
        const QByteArray utf8 = in.toString().toUtf8();
        *out = LcAuVariant::Str(utf8.constData());
        // A text that could not be made into a VT_BSTR counts as a refused argument.
        return out->vt == VT_BSTR;
    }
    default:
        return false;
    }
}

QVariant FromVariant(const VARIANT &v)
{
    // Goes by the type the member really answered, not by the declared one. Any type without a
    // case gives an invalid QVariant. A boolean is true only when it equals VARIANT_TRUE, which is
    // -1.
    switch (v.vt) {
    case VT_R8:
        return QVariant(v.dblVal);
    case VT_I4:
        return QVariant(static_cast<int>(v.lVal));
    case VT_BOOL:
        return QVariant(v.boolVal == VARIANT_TRUE);
    case VT_BSTR:
        return QVariant(QString::fromStdString(LcAuNarrowBstr(v.bstrVal)));
    default:
        return QVariant();
    }
}

QDBusMessage ErrorOf(const QDBusMessage &message, HRESULT hr, const EXCEPINFO &info)
{
    // The member's own description comes first. Without one the code is shown as eight hex digits;
    // the cast to unsigned is needed because failing HRESULTs are negative, so E_NOTIMPL reads
    // "0x80004001".
    QString text =
        info.bstrDescription
            ? QString::fromStdString(LcAuNarrowBstr(info.bstrDescription))
            : QString("the member failed with 0x%1").arg(static_cast<std::uint32_t>(hr), 8, 16, QChar('0'));
    // DISP_E_EXCEPTION only says that the details are in info, so the cause is taken from scode:
    // an exception with scode E_NOTIMPL is answered as NotSupported, just like a direct E_NOTIMPL.
    const HRESULT code = hr == DISP_E_EXCEPTION ? info.scode : hr;
    if (code == E_NOTIMPL || code == DISP_E_MEMBERNOTFOUND)
        return message.createErrorReply(kErrorNotSupported, text);
    return message.createErrorReply(kErrorFailed, text);
}

// Calls member of object with the bus arguments; the reply or an error.
QDBusMessage Call(IDispatch *object, const LcAuMember &member, const QVariantList &in,
                  const QDBusMessage &message)
{
    // args receives plain VARIANT copies of these values. The strings still belong to inValues,
    // which therefore has to live until Invoke has returned.
    std::vector<LcAuVariant> inValues;
    // Storage of the out-arguments, which go by reference.
    std::vector<double> doubles(member.paramCount);
    // Each vector has one slot per parameter and is sized up front, so the addresses stored in
    // args stay fixed and index i finds the value again after the call.
    std::vector<std::int32_t> ints(member.paramCount);
    std::vector<VARIANT_BOOL> bools(member.paramCount);
    std::vector<BSTR> texts(member.paramCount, nullptr);
    std::vector<VARIANT> args(member.paramCount);
    // Counts the bus arguments taken, while i counts the member's parameters. They drift apart at
    // out-parameters, which the client does not send: for (in a, out b, in c), a takes in[0], b
    // points to its slot and c takes in[1].
    unsigned used = 0;
    for (unsigned i = 0; i < member.paramCount; ++i) {
        const LcAuParam &p = member.params[i];
        VARIANT &a = args[i];
        VariantInit(&a);
        if (p.flags & kLcAuOut) {
            a.vt = VT_BYREF | p.vt;
            switch (p.vt) {
            case VT_R8:
                a.pdblVal = &doubles[i];
                break;
            case VT_I4:
                a.plVal = &ints[i];
                break;
            case VT_BOOL:
                a.pboolVal = &bools[i];
                break;
            case VT_BSTR:
                a.pbstrVal = &texts[i];
                break;
            default:
                // The early returns in this loop skip the SysFreeString calls at the end. Nothing
                // is lost by that, as texts holds only nulls until Invoke has run.
                return message.createErrorReply(kErrorNotSupported, "the member's arguments are not carried");
            }
            continue;
        }
        if (used >= static_cast<unsigned>(in.size()))
            return message.createErrorReply(kErrorInvalidArgs, "too few arguments");
        inValues.emplace_back();
        if (!ToVariant(in[used], p.vt, &inValues.back()))
            return message.createErrorReply(kErrorInvalidArgs,
                                            QString("argument %1 is not of type %2")
                                                .arg(used + 1)
                                                .arg(Signature(p.vt) ? Signature(p.vt) : "?"));
        a = inValues.back();
        ++used;
    }
    // The loop never takes more than in.size() arguments, so a difference here can only mean that
    // some were left over.
    if (used != static_cast<unsigned>(in.size()))
        return message.createErrorReply(kErrorInvalidArgs, "too many arguments");

    // Invoke expects the last argument first: (a, b, c) goes in as c, b, a. The reversed copies of
    // out-arguments still point to the same slots.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), nullptr, static_cast<unsigned>(reversed.size()), 0};
    // A property put has to name its value argument DISPID_PROPERTYPUT. The name at index 0
    // belongs to rgvarg[0], which after the reversal is the last parameter.
    if (member.kind == DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    LcAuVariant result;
    EXCEPINFO info{};
    unsigned argErr = 0;
    HRESULT hr = object->Invoke(member.id, member.kind, &params, &result, &info, &argErr);
    QDBusMessage reply;
    // Only negative codes are failures; S_FALSE, which is 1, still gives a normal reply.
    if (hr < 0)
        reply = ErrorOf(message, hr, info);
    else {
        QVariantList out;
        if (member.result != VT_EMPTY)
            out.push_back(FromVariant(result));
        for (unsigned i = 0; i < member.paramCount; ++i) {
            if (!(member.params[i].flags & kLcAuOut))
                continue;
            switch (member.params[i].vt) {
            case VT_R8:
                out.push_back(QVariant(doubles[i]));
                break;
            case VT_I4:
                out.push_back(QVariant(static_cast<int>(ints[i])));
                break;
            case VT_BOOL:
                out.push_back(QVariant(bools[i] == VARIANT_TRUE));
                break;
            case VT_BSTR:
                out.push_back(QVariant(QString::fromStdString(LcAuNarrowBstr(texts[i]))));
                break;
            default:
                break;
            }
        }
        reply = message.createReply(out);
    }
    // Texts the member stored through the out-pointers belong to the caller and have been copied
    // into the reply by now. SysFreeString accepts null, so slots that were never filled need no
    // test.
    for (BSTR t : texts)
        SysFreeString(t);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    return reply;
}

// The kind is part of the key because a property can have one entry for reading and another for
// writing under the same name. Letter case counts, the first match wins, and null means there is
// no such member.
const LcAuMember *FindMember(const LcAuMemberTable &table, const QString &name, std::uint16_t kind)
{
    const QByteArray n = name.toUtf8();
    for (unsigned i = 0; i < table.GetCount(); ++i) {
        const LcAuMember &m = table.GetMember(i);
        if (m.kind == kind && n == m.name)
            return &m;
    }
    return nullptr;
}

} // namespace

QString LcAmDBusServer::ServiceName(long long pid)
{
    // Process 4321 gets a name ending in "Pid4321". The letters before the number are needed, as
    // no element of a well-known bus name may begin with a digit.
    return QString("org.tarnwick.Amberly.Pid%1").arg(pid);
}

LcAmDBusServer::LcAmDBusServer(IDispatch *object, QObject *parent)
    : QDBusVirtualObject(parent), m_object(object)
{
    // Keeps the object alive while the server may have to answer for it; the destructor gives the
    // reference back. object must not be null.
    m_object->AddRef();
}

LcAmDBusServer::~LcAmDBusServer()
{
    m_object->Release();
}

bool LcAmDBusServer::Register()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "amberly: no session bus: %s\n", qPrintable(bus.lastError().message()));
        return false;
    }
    // The object goes on the bus before the name is claimed, so a client that sees the name appear
    // finds the document already there. SingleNode serves this path alone, not the paths below it.
    if (!bus.registerVirtualObject(kPath, this, QDBusConnection::SingleNode)) {
        std::fprintf(stderr, "amberly: the document could not be put on the bus\n");
        return false;
    }
    const QString name = ServiceName(static_cast<long long>(getpid()));
    if (!bus.registerService(name)) {
        std::fprintf(stderr, "amberly: the bus name %s is taken\n", qPrintable(name));
        // Takes the first step back, so that the document does not stay registered without its
        // name.
        bus.unregisterObject(kPath);
        return false;
    }
    return true;
}

QString LcAmDBusServer::introspect(const QString &) const
{
    const LcAuMemberTable *table = m_object->GetTypeInfo();
    QString xml = QString("  <interface name=\"%1\">\n").arg(kInterface);
    // table is tested in the loop condition, so an object without type information yields an
    // interface with no members.
    for (unsigned i = 0; table && i < table->GetCount(); ++i) {
        const LcAuMember &m = table->GetMember(i);
        if (m.kind == DISPATCH_METHOD) {
            xml += QString("    <method name=\"%1\">\n").arg(m.name);
            for (unsigned a = 0; a < m.paramCount; ++a)
                if (Signature(m.params[a].vt))
                    xml += QString("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
                               .arg(m.params[a].name, Signature(m.params[a].vt),
                                    (m.params[a].flags & kLcAuOut) ? "out" : "in");
            if (m.result != VT_EMPTY && Signature(m.result))
                xml += QString("      <arg name=\"result\" type=\"%1\" direction=\"out\"/>\n")
                           .arg(Signature(m.result));
            xml += "    </method>\n";
        } else if (m.kind == DISPATCH_PROPERTYGET && Signature(m.result)) {
            // A property is listed once, by its get entry; a put entry of the same name only
            // changes its access to "readwrite".
            const bool writable = FindMember(*table, m.name, DISPATCH_PROPERTYPUT) != nullptr;
            xml += QString("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                       .arg(m.name, Signature(m.result), writable ? "readwrite" : "read");
        }
    }
    xml += "  </interface>\n";
    return xml;
}

bool LcAmDBusServer::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const LcAuMemberTable *table = m_object->GetTypeInfo();
    // Returning false sends no reply and leaves the message to QtDBus.
    if (!table || message.type() != QDBusMessage::MethodCallMessage)
        return false;
    QDBusMessage reply;
    const QVariantList args = message.arguments();
    if (message.interface() == kPropertiesInterface) {
        const bool isGet = message.member() == "Get", isSet = message.member() == "Set";
        // The order of the tests matters: args[1] is read only once the count is known to be
        // right. Get brings an interface and a property name, Set brings the new value as a third
        // argument.
        if ((!isGet && !isSet) || args.size() != (isGet ? 2 : 3) ||
            args[1].metaType().id() != QMetaType::QString)
            reply =
                message.createErrorReply(kErrorNotSupported, "only Get and Set of one property are served");
        else {
            const LcAuMember *m =
                FindMember(*table, args[1].toString(), isGet ? DISPATCH_PROPERTYGET : DISPATCH_PROPERTYPUT);
            if (!m)
                reply = message.createErrorReply(kErrorUnknownProperty, "no such property");
            else if (isGet) {
                // Call replies with the bare value, but Get has to return it inside a variant,
                // hence the QDBusVariant. An error, or a reply without a value, is passed on as it
                // is.
                QDBusMessage got = Call(m_object, *m, {}, message);
                if (got.type() == QDBusMessage::ErrorMessage || got.arguments().isEmpty())
                    reply = got;
                else
                    reply = message.createReply(QVariant::fromValue(QDBusVariant(got.arguments().first())));
            } else {
                // The new value comes wrapped in a variant. If the client sent something else,
                // this yields an invalid QVariant, which ToVariant refuses.
                const QVariant value = args[2].value<QDBusVariant>().variant();
                reply = Call(m_object, *m, {value}, message);
            }
        }
    } else if (message.interface().isEmpty() || message.interface() == kInterface) {
        // D-Bus lets a caller leave the interface name out, so an empty one is treated as the
        // document's own.
        const LcAuMember *m = FindMember(*table, message.member(), DISPATCH_METHOD);
        reply = m ? Call(m_object, *m, args, message)
                  : message.createErrorReply(kErrorUnknownMethod, "no such method");
    } else
        return false;
    // createReply and createErrorReply only build a message; the client gets nothing until it is
    // sent here.
    connection.send(reply);
    return true;
}
