/*
 * Checks that an address is traced back to the file of the module around it and to that file's
 * folder, written with a trailing slash. Code in this program and in the Qt library must give
 * canonical paths, and addresses outside any module an empty text.
 */
#include "tavrik/common/module_path.h"
#include "tests/common/qstring_printer.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdint>

namespace tavrik {
namespace {

int FunctionInThisExecutable() {
    return 1;
}

TEST(ModulePath, NamesTheFileThatHoldsTheAddress) {
    // Linux links this entry to the running program, so the expected path does not depend on how
    // the test was started.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    EXPECT_EQ(GetModulePath(reinterpret_cast<const void*>(&FunctionInThisExecutable)), executable);
    EXPECT_EQ(GetModuleDirectory(reinterpret_cast<const void*>(&FunctionInThisExecutable)),
              QFileInfo(executable).absolutePath() + u'/');

    // A shared library: looked up through the loader, so the address is the library's own.
    const void* inQt = dlsym(RTLD_DEFAULT, "qVersion");
    ASSERT_NE(inQt, nullptr);
    const QString library = GetModulePath(inQt);
    EXPECT_TRUE(library.startsWith(u'/')) << library.toStdString();
    EXPECT_TRUE(library.contains(QStringLiteral("libQt6Core.so"))) << library.toStdString();
    EXPECT_EQ(library, QFileInfo(library).canonicalFilePath());
    EXPECT_TRUE(GetModuleDirectory(inQt).endsWith(u'/'));
    EXPECT_TRUE(library.startsWith(GetModuleDirectory(inQt)));
}

TEST(ModulePath, AnAddressInNoModuleGivesNothing) {
    int onTheStack = 0;
    // The stack is mapped memory but belongs to no file; null and 16 lie in the lowest page, where
    // no module is loaded.
    for (const void* address :
         {static_cast<const void*>(nullptr), static_cast<const void*>(&onTheStack),
          reinterpret_cast<const void*>(std::uintptr_t{16})}) {
        EXPECT_EQ(GetModulePath(address), QString());
        EXPECT_EQ(GetModuleDirectory(address), QString());
    }
}

}  // namespace
}  // namespace tavrik
