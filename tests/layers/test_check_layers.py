"""The include check itself: a tree that keeps the layers passes, and each kind of wrong include
fails with its file, line and include named."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parent / "check_layers.py"


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self._dir.name)
        self.qt = self.root / "qt"
        for module, header in (("QtCore", "QString"), ("QtGui", "QPainter"),
                               ("QtWidgets", "QWidget")):
            (self.qt / module).mkdir(parents=True)
            (self.qt / module / header).write_text("")
        # A small tree that keeps every rule.
        self.write("res/StringTable.h", "#pragma once\n#include <QString>\n")
        self.write("src/app/main.cpp", '#include "app/ConsoleApp.h"\n#include "console/ConsoleDlg.h"\n')
        self.write("src/app/ConsoleApp.h", "#pragma once\n")
        self.write("src/console/ConsoleDlg.h",
                   '#pragma once\n#include "admin/AdminCommands.h"\n#include "res/StringTable.h"\n'
                   '#include "settings/SettingsStore.h"\n#include <QWidget>\n')
        self.write("src/console/ConsoleDlg.cpp", '#include "console/ConsoleDlg.h"\n'
                   '#include "ConsoleDlg.moc"\n')
        self.write("src/admin/AdminCommands.h", '#pragma once\n#include "ftp/FtpClient.h"\n')
        self.write("src/transfer/FTPTransferDlg.h",
                   '#pragma once\n#include "controls/DialogTemplate.h"\n'
                   '#include "engine/TransferEngine.h"\n#include "res/ControlIds.h"\n')
        self.write("src/controls/DialogTemplate.h", "#pragma once\n#include <QPainter>\n")
        self.write("src/settings/SettingsStore.h", "#pragma once\n#include <QString>\n")
        self.write("src/engine/TransferEngine.h",
                   '#pragma once\n#include "ftp/FtpClient.h"\n#include <QString>\n'
                   "#include <curl/curl.h>\n")
        self.write("src/ftp/FtpClient.h", "#pragma once\n#include <QtCore/QString>\n")

    def tearDown(self):
        self._dir.cleanup()

    def write(self, relative, text):
        path = self.root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def run_check(self):
        result = subprocess.run(
            [sys.executable, str(CHECK), "--root", str(self.root),
             "--qt-dir", str(self.qt / "QtCore"), "--qt-dir", str(self.qt / "QtGui"),
             "--qt-dir", str(self.qt / "QtWidgets")],
            capture_output=True, text=True, check=False)
        return result.returncode, result.stdout

    def assertFails(self, where, include):
        code, output = self.run_check()
        self.assertEqual(code, 1, output)
        self.assertIn("%s: #include %s: " % (where, include), output)
        return output

    def test_a_tree_that_keeps_the_layers_passes(self):
        code, output = self.run_check()
        self.assertEqual(code, 0, output)

    def test_an_upward_include_fails(self):
        self.write("src/controls/SkinListCtrl.cpp",
                   '#include "controls/DialogTemplate.h"\n\n#include "app/Artwork.h"\n')
        output = self.assertFails("src/controls/SkinListCtrl.cpp:3", '"app/Artwork.h"')
        self.assertIn("app is above controls", output)

    def test_each_layer_is_above_the_next(self):
        # The lowest layer may not reach any other one, nor the one just above it.
        self.write("src/ftp/FtpText.h", '#pragma once\n#include "engine/TransferEngine.h"\n')
        self.assertFails("src/ftp/FtpText.h:2", '"engine/TransferEngine.h"')

    def test_admin_may_not_include_the_console(self):
        self.write("src/admin/UserAccountDlg.cpp", '#include "console/ConsoleDlg.h"\n')
        self.assertFails("src/admin/UserAccountDlg.cpp:1", '"console/ConsoleDlg.h"')

    def test_the_engine_may_not_include_the_string_table(self):
        self.write("src/engine/TransferEngine.cpp",
                   '#include "engine/TransferEngine.h"\n#include "res/StringTable.h"\n')
        output = self.assertFails("src/engine/TransferEngine.cpp:2", '"res/StringTable.h"')
        self.assertIn("engine may not include res/", output)

    def test_settings_may_not_include_the_string_table(self):
        self.write("src/settings/Keyring.cpp", '  #  include "res/StringTable.h"\n')
        self.assertFails("src/settings/Keyring.cpp:1", '"res/StringTable.h"')

    def test_res_includes_nothing_of_src(self):
        self.write("res/ControlIds.h", '#pragma once\n#include "controls/DialogTemplate.h"\n')
        self.assertFails("res/ControlIds.h:2", '"controls/DialogTemplate.h"')

    def test_an_include_without_its_folder_fails(self):
        self.write("src/console/FolderView.cpp", '#include "FolderModel.h"\n')
        self.assertFails("src/console/FolderView.cpp:1", '"FolderModel.h"')

    def test_an_include_through_a_parent_folder_fails(self):
        self.write("src/engine/LocalFile.cpp", '#include "../transfer/FTPTransferDlg.h"\n')
        self.assertFails("src/engine/LocalFile.cpp:1", '"../transfer/FTPTransferDlg.h"')

    def test_an_unknown_folder_is_not_a_layer(self):
        self.write("src/console/Other.cpp", '#include "gui/Window.h"\n')
        output = self.assertFails("src/console/Other.cpp:1", '"gui/Window.h"')
        self.assertIn("gui/ is not a layer", output)

    def test_a_new_folder_must_join_the_order(self):
        self.write("src/plugins/Plugin.cpp", '#include "ftp/FtpClient.h"\n')
        code, output = self.run_check()
        self.assertEqual(code, 1, output)
        self.assertIn("src/plugins/Plugin.cpp: src/plugins is not in the layer order", output)

    def test_a_low_layer_may_not_include_widgets(self):
        self.write("src/settings/Keyring.cpp", "#include <QString>\n#include <QWidget>\n")
        output = self.assertFails("src/settings/Keyring.cpp:2", "<QWidget>")
        self.assertIn("settings is below the widgets", output)

    def test_a_low_layer_may_not_include_gui_by_module_path(self):
        self.write("src/engine/ProgressMeter.cpp", "#include <QtGui/QImage>\n")
        self.assertFails("src/engine/ProgressMeter.cpp:1", "<QtGui/QImage>")

    def test_every_wrong_include_is_reported(self):
        self.write("src/ftp/A.cpp", '#include "console/ConsoleDlg.h"\n#include "res/ControlIds.h"\n')
        self.write("src/settings/B.cpp", '#include "controls/DialogTemplate.h"\n')
        code, output = self.run_check()
        self.assertEqual(code, 1, output)
        for where in ("src/ftp/A.cpp:1:", "src/ftp/A.cpp:2:", "src/settings/B.cpp:1:"):
            self.assertIn(where, output)
        self.assertIn("3 include(s) break the layer order", output)


if __name__ == "__main__":
    unittest.main()
