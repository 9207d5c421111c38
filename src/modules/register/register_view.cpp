/*
 * Builds the registration page as a two-page stack, the form at index 0 and the waiting message at
 * index 1, and ties it to a RegisterController. Typed text flows into the controller through its
 * setters, the Register button or Return in the last field starts the request, and the
 * controller's observables drive the button, the error line and the visible page. The form must be
 * built before the waiting page, since the stack indices follow that order, and binding comes last
 * because it uses the widgets made before. The controller is held weakly, so widget callbacks lock
 * it first.
 */
#include "modules/register/register_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "modules/common/session_page.h"
#include "modules/register/register_controller.h"
#include "widgets/content_frame.h"
#include "widgets/small_controls.h"

namespace veltrix {

namespace {

// One input of the form: `name` becomes the edit's object name, which field() looks up, and `set`
// is the controller setter that receives its text.
struct FormField {
  const char* name;
  const char* hint;
  char32_t icon;
  bool obscured;
  void (RegisterController::*set)(const QString&);
};

// The order here is the order on screen and also the index by which bindController() pairs
// fields_[i] with its setter, so both loops must run over the whole table. The last entry is the
// one whose Return key submits.
const FormField kFormFields[] = {
    {"email", "Email", glyphs::email, false, &RegisterController::setEmail},
    {"firstName", "First Name", glyphs::person, false, &RegisterController::setFirstName},
    {"lastName", "Last Name", glyphs::person, false, &RegisterController::setLastName},
    {"password", "Password", glyphs::key, true, &RegisterController::setPassword},
    {"confirmPassword", "Confirm Password", glyphs::key, true, &RegisterController::setPasswordConfirmation},
};

}  // namespace

RegisterView::RegisterView(std::shared_ptr<RegisterController> controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("registerView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* bar = new ContentAppBar(QStringLiteral("Register"), true, this, true);
  // The back arrow pops the page: one step back in the history.
  connect(bar, &ContentAppBar::backRequested, this, [] { RegisterController::goBack(); });
  column->addWidget(bar);
  stack_ = new QStackedWidget(this);
  column->addWidget(stack_, 1);
  buildForm();
  buildWaiting();
  bindController();
}

void RegisterView::buildForm() {
  auto* form = new QWidget;
  auto* fields = new QVBoxLayout(form);
  fields->setSpacing(16);
  fields->addWidget(promptText(QStringLiteral("Welcome! Fill out the form below to create an account."), form));
  for (const FormField& entry : kFormFields) {
    QLineEdit* edit = iconField(QString::fromUtf8(entry.hint), entry.icon, entry.obscured, form);
    edit->setObjectName(QString::fromUtf8(entry.name));
    fields->addWidget(edit);
    fields_.append(edit);
  }
  error_ = errorLine(form);
  fields->addWidget(error_);
  register_ = addFormButton(fields, QStringLiteral("Register"), QStringLiteral("registerButton"), form);
  fields->addStretch(1);
  stack_->addWidget(centredColumn(form, 0.8));
}

void RegisterView::buildWaiting() {
  auto* waiting = new QWidget;
  auto* waitColumn = new QVBoxLayout(waiting);
  waitColumn->addStretch(1);
  auto* message = promptText(QStringLiteral("An email with intructions to activate your account has been sent. Once "
                                            "completed, return here to be automatically logged in."),
                             waiting);
  message->setAlignment(Qt::AlignCenter);
  waitColumn->addWidget(message);
  waitColumn->addWidget(new ProgressSpinner(36, 4, waiting), 0, Qt::AlignHCenter);
  auto* note = new QLabel(QStringLiteral("Waiting for email verification..."), waiting);
  note->setAlignment(Qt::AlignCenter);
  waitColumn->addWidget(note);
  stack_->addWidget(centredColumn(waiting, 0.9));
}

void RegisterView::bindController() {
  const auto shared = controller_.lock();
  if (!shared) return;
  // The watchers below capture this raw pointer and not `shared`: a strong reference stored in the
  // controller's own observables would keep the controller alive through itself.
  RegisterController* controller = shared.get();
  for (int i = 0; i < fields_.size(); ++i) {
    connect(fields_[i], &QLineEdit::textChanged, this,
            [weak = controller_, set = kFormFields[i].set](const QString& text) {
              if (const auto controller = weak.lock()) (controller.get()->*set)(text);
            });
  }
  const auto start = [weak = controller_] {
    if (const auto controller = weak.lock()) spawn(controller->startNewRegistration());
  };
  // Return does not pass through the button, so a disabled button does not hold this call back;
  // the decision to send rests with the controller.
  connect(fields_.last(), &QLineEdit::returnPressed, this, start);
  connect(register_, &QPushButton::clicked, this, start);
  const auto refresh = [this, controller] {
    register_->setBusy(controller->busy.get());
    register_->setEnabled(controller->registerEnabled.get());
  };
  controller->busy.watch(this, [refresh](const bool&) { refresh(); });
  controller->registerEnabled.watch(this, [refresh](const bool&) { refresh(); });
  controller->errorText.watch(this, [this](const QString& text) { showError(error_, text); });
  controller->sent.watch(this, [this](const bool& sent) { stack_->setCurrentIndex(sent ? 1 : 0); });
  // Brings the widgets to the controller's present state, so a view built for a controller whose
  // `sent` is already true opens on the waiting page.
  refresh();
  showError(error_, controller->errorText.get());
  stack_->setCurrentIndex(controller->sent.get() ? 1 : 0);
}

// Null when no line edit has that object name; "firstName", for example, finds the second input.
QLineEdit* RegisterView::field(const QString& name) const { return findChild<QLineEdit*>(name); }

bool RegisterView::showsWaitingMessage() const { return stack_->currentIndex() == 1; }

}  // namespace veltrix
