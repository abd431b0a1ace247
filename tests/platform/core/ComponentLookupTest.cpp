#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/SceneTestContext.h"

#include <gtest/gtest.h>

namespace {

// A base ahead of the component part, so that the component's own address and its Behaviour part's
// differ: a lookup that remembers where the T part sits must give back the right address.
struct Payload {
    virtual ~Payload() = default;
    double data[3] = {1, 2, 3};
};
class Mixed : public Payload, public Behaviour {};

// An interface beside the component base: found through a cross cast.
struct Pingable {
    virtual ~Pingable() = default;
    virtual int ping() const = 0;
};
class Pinger : public Behaviour, public Pingable {
public:
    int ping() const override { return 7; }
};

class Plain : public Component {};

}  // namespace

// Each lookup is asked twice: the second answer comes from what the first remembered of the type.
TEST(ComponentLookup, FindsBasesAndInterfacesAtTheirOwnAddressesEveryTime) {
    SceneTestContext ctx;
    GameObject* object = ctx.scene().createObject("holder");
    auto* plain = object->addComponent<Plain>();
    auto* mixed = object->addComponent<Mixed>();
    auto* pinger = object->addComponent<Pinger>();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(object->getComponent<Plain>(), plain);
        EXPECT_EQ(object->getComponent<Mixed>(), mixed);
        EXPECT_EQ(object->getComponent<Behaviour>(), static_cast<Behaviour*>(mixed));
        ASSERT_EQ(object->getComponent<Pingable>(), static_cast<Pingable*>(pinger));
        EXPECT_EQ(object->getComponent<Pingable>()->ping(), 7);
        const std::vector<Behaviour*> behaviours = object->getComponents<Behaviour>();
        ASSERT_EQ(behaviours.size(), 2u);
        EXPECT_EQ(behaviours[0], static_cast<Behaviour*>(mixed));
        EXPECT_EQ(behaviours[1], static_cast<Behaviour*>(pinger));
        EXPECT_EQ(object->getComponents<Pingable>().size(), 1u);
    }
    // A type that is none of them is found nowhere, also once remembered.
    GameObject* other = ctx.scene().createObject("plain only");
    other->addComponent<Plain>();
    EXPECT_EQ(other->getComponent<Behaviour>(), nullptr);
    EXPECT_EQ(other->getComponent<Pingable>(), nullptr);
}
