// Loading the translations package through the host's loader makes the runtime's localisation read
// translations files: the package's initializer registers its reader with the core's dictionaries.
#include <gtest/gtest.h>

#include "platform/core/Loader.h"
#include "platform/core/Message.h"
#include "platform/core/TranslationDictionary.h"

using namespace orvo;

TEST(LoadedTranslations, TheLocalisationReadsATranslationsFileOnceThePackageIsLoaded) {
  const Url file(String(std::string(ORVO_TRANSLATE_FIXTURES) + "/localize.xml"));
  Localizer before = install_localizer(Localizer());
  bool loaded_before = false;  // another test of this process may have loaded every deliverable
  for (const LoadedPackage* q : PackageLoader::loaded()) loaded_before |= q->name == "ORVO.TRANSLATE.READ-XML";
  if (!loaded_before) {
    EXPECT_FALSE(TranslationDictionary::read(file)) << "no reader before the package is loaded";
  }

  PackageLoader loader({ORVO_PACKAGES_DIR});
  const LoadedPackage& p = loader.load("orvo://install/packages/orvo-translate");
  EXPECT_EQ(p.name, "ORVO.TRANSLATE.READ-XML");
  EXPECT_EQ(p.initializer, InitializerState::ran);

  ASSERT_TRUE(install_translations(file));
  EXPECT_EQ(localize("Hello").to_utf8(), "Bonjour");
  EXPECT_EQ(localize("Yes").to_utf8(), "Oui");  // from the fallback file
  try {
    error("Found attributes for element name '%s'.", "string");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(e.message().to_utf8(), "L'élément 'string' a des attributs.");
  }
  install_localizer(before);
}
