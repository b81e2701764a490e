// Registering and unregistering a component in a registry store that already holds many
// others (about 24 MB): each is one read, one pass over the file and one write of it, so
// the time follows the store's size.
#include "tavrik/common/registry_store.h"
#include "tavrik/host/component_identity.h"
#include "tavrik/host/registration.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace tavrik {
namespace {

// The text of `components` other components' classes, each a group with a path and values
// the way registrations leave them.
QByteArray StoreOf(int components) {
    QByteArray text;
    for (int i = 0; i < components; ++i) {
        const QByteArray name = "acme.component" + QByteArray::number(i);
        for (const char* key : {"", "_005cclsid", "_005ccurver", "_005cprogid", "_005cinprocserver32"}) {
            text += "[khkey_005fclasses_005froot_005c" + name + key + "]\n";
            text += "path=HKEY_CLASSES_ROOT\\\\" + name + key + "\n";
            text += "v={0F6B2C5A-7B25-4D8E-A0F3-C61D2B84E957}\n";
            text += "vthreadingmodel=Apartment\n\n";
        }
    }
    return text;
}

void BM_RegisterAndUnregisterInALargeStore(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.ini"));
    const QByteArray text = StoreOf(int(state.range(0)));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("cannot write the store");
            return;
        }
    }
    const CComponentIdentity identity(ComponentIdentity{
        .progId = "Acme.Measured", .clsid = "{3E9A61C4-7B25-4D8E-A0F3-C61D2B84E957}"});
    RegistryStore store(path);
    for (auto _ : state) {
        if (RegisterComponent(store, identity, QStringLiteral("/usr/lib/libAcme.so")) != S_OK ||
            UnregisterComponent(store, identity, QStringLiteral("/usr/lib/libAcme.so")) != S_OK) {
            state.SkipWithError("the store refused the change");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * 2 * text.size());
    state.SetLabel(QByteArray::number(text.size() >> 10).toStdString() + " KiB store");
}
BENCHMARK(BM_RegisterAndUnregisterInALargeStore)
    ->Arg(1000)
    ->Arg(24000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrik
