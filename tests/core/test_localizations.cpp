// The interface text table: its shape, the texts other screens rely on word
// for word, the lookup's fallbacks, placeholder filling, and the tables of each part.

#include "l10n/app_localizations.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using ledgio::LedgioLocalizations;

namespace {

// One expected text: what the lookup must return, to the character, for one key in one language.
// Each kQuotedTexts entry becomes a test row of its own, so adding an entry there is enough to
// have it checked. A key may be listed for one language or for several; a pair that is not listed
// is left out of the word-for-word comparison but still goes through the general checks on its
// table.
struct QuotedText
{
    // Entries are filled by position as key, language, text, while t() takes the language before
    // the key, so swapped strings would compile without complaint. The three pointers refer to
    // string literals, which last for the whole program, so nothing here is owned or freed.
    const char* key;
    const char* lang;
    // Decoded as UTF-8 when the rows are built, so this source has to stay saved as UTF-8 for the
    // Arabic and French entries to compare equal.
    const char* text;
};

// Texts that screens, documents and notifications show exactly as written.
const QuotedText kQuotedTexts[] = {
    {"app_name", "ar", "ليدجيو"},
    {"app_name", "en", "Ledgio"},
    {"app_name", "fr", "Ledgio"},
    {"personal", "en", "Personal"},
    {"merchant", "en", "Merchant"},
    {"institution", "en", "Institution"},
    {"settings", "en", "Settings"},
    {"balance", "en", "Balance"},
    {"add", "en", "Add"},
    {"save", "en", "Save"},
    {"cancel", "en", "Cancel"},
    {"ok", "en", "OK"},
    {"lock_title", "en", "App Locked"},
    {"lock_reason", "ar", "قم بالمصادقة للدخول إلى ليدجيو"},
    {"lock_reason", "en", "Authenticate to access Ledgio"},
    {"lock_reason", "fr", "Authentifiez-vous pour accéder à Ledgio"},
    {"lock_unlock", "en", "Unlock"},
    {"delete", "en", "Delete"},
    {"edit", "en", "Edit"},
    {"search", "en", "Search"},
    {"total", "en", "Total"},
    {"daily", "en", "Daily"},
    {"weekly", "en", "Weekly"},
    {"monthly", "en", "Monthly"},
    {"yearly", "en", "Yearly"},
    {"name", "en", "Name"},
    {"actions", "en", "Actions"},
    {"status", "en", "Status"},
    {"date", "en", "Date"},
    {"backup_section", "en", "Backup"},
    {"export_backup_title", "en", "Export backup"},
    {"export_backup_desc", "en", "Save data as a local JSON file"},
    {"export_backup_saved", "en", "Backup saved to"},
    {"export_backup_failed", "en", "Export failed"},
    {"select_account_type", "en", "Choose Your Account Type"},
    {"account_type_subtitle", "en", "Choose the one type that fits your activity"},
    {"account_type_personal_desc", "en", "Budget, expenses & debts"},
    {"account_type_merchant_desc", "en", "Inventory, invoices & sales"},
    {"account_type_institution_desc", "en", "Employees, contracts & banks"},
    {"continue_btn", "en", "Continue"},
    {"my_devices", "en", "My Devices"},
    {"current_device", "en", "This Device"},
    {"inventory", "en", "Inventory"},
    {"low_stock_only", "en", "Low stock only"},
    {"hide_prices", "en", "Hide prices"},
    {"add_item", "en", "Add Item"},
    {"item_name", "en", "Item Name"},
    {"buy_price", "en", "Buy Price"},
    {"sell_price", "en", "Sell Price"},
    {"quantity", "en", "Quantity"},
    {"low_stock_threshold", "en", "Reorder Level"},
    {"low_stock_threshold_hint", "en", "Alert when stock reaches this level (0 = no alert)"},
    {"remaining", "en", "Remaining"},
    {"no_items", "en", "No items"},
    {"search_inventory", "en", "Search inventory..."},
    {"total_items", "en", "Total Items"},
    {"stock_value", "en", "Stock Value (Sell Price)"},
    {"stock_value_buy", "en", "Stock Value (Buy Price)"},
    {"duplicate_item", "en", "This item already exists in the inventory"},
    {"price_error", "en", "Sell price must be greater than buy price"},
    {"price_equal_error", "en", "Sell price cannot equal buy price"},
    {"buy_price_required", "en", "Buy price is required and must be greater than zero"},
    {"audit_edited_by", "en", "Edited by"},
    {"audit_deleted_by", "en", "Deleted by"},
    {"role_owner", "en", "Owner"},
    {"moved_to_trash", "en", "Moved to trash"},
    {"trash", "en", "Trash"},
    {"trash_empty", "en", "Trash is empty"},
    {"trash_restore", "en", "Restore"},
    {"trash_delete_forever", "en", "Delete permanently"},
    {"trash_empty_all", "en", "Empty trash"},
    {"trash_empty_confirm", "ar", "حذف كل عناصر السلة نهائياً؟ لا يمكن التراجع."},
    {"trash_empty_confirm", "en", "Permanently delete all items in the trash? This cannot be undone."},
    {"trash_empty_confirm", "fr", "Supprimer définitivement tous les éléments de la corbeille ? Action irréversible."},
    {"trash_tab_invoices", "en", "Deleted invoices"},
    {"trash_tab_items", "en", "Deleted items"},
    {"trash_restored", "en", "Restored"},
    {"trash_deleted_forever", "en", "Permanently deleted"},
    {"trash_delete_one_confirm", "ar", "حذف هذا العنصر نهائياً؟ لا يمكن التراجع."},
    {"trash_delete_one_confirm", "en", "Permanently delete this item? This cannot be undone."},
    {"trash_delete_one_confirm", "fr", "Supprimer définitivement cet élément ? Action irréversible."},
    {"audit_log", "en", "Audit log"},
    {"audit_log_empty", "en", "No edits or deletions"},
    {"audit_action_modified", "en", "Invoice edited"},
    {"audit_action_deleted_invoice", "en", "Invoice deleted"},
    {"audit_action_deleted_item", "en", "Item deleted"},
    {"audit_filter_all", "en", "All"},
    {"sales", "en", "Sales"},
    {"profits", "en", "Profits"},
    {"search_product", "en", "Search product..."},
    {"total_sales", "en", "Total Sales"},
    {"invoices", "en", "Invoices"},
    {"saved_invoices", "en", "Saved Invoices"},
    {"no_invoices", "en", "No invoices"},
    {"invoice_name", "en", "Invoice Name or Customer"},
    {"invoice_name_required", "en", "Please enter a name or description"},
    {"customers", "en", "Customers"},
    {"add_customer", "en", "Add Customer"},
    {"no_customers", "en", "No customers"},
    {"amount_for_me", "en", "I owe them"},
    {"amount_for_him", "en", "They owe me"},
    {"transaction_added", "en", "Transaction added"},
    {"transaction_history", "en", "Transaction History"},
    {"owes_me", "en", "Owes Me"},
    {"i_owe", "en", "I Owe"},
    {"no_debts", "en", "No debts"},
    {"total_receivables", "en", "Total Receivables"},
    {"overdue", "en", "Overdue"},
    {"last_payment", "en", "Last payment"},
    {"never_paid", "en", "Never paid"},
    {"days_late", "en", "days late"},
    {"all", "en", "All"},
    {"total_paid", "en", "Total Paid"},
    {"total_debts", "en", "Total Debts"},
    {"no_results", "en", "No results"},
    {"suppliers", "en", "Suppliers"},
    {"add_supplier", "en", "Add Supplier"},
    {"no_supplier", "en", "No Supplier"},
    {"no_suppliers", "en", "No suppliers"},
    {"paid_to_supplier", "en", "Paid to supplier"},
    {"owed_to_supplier", "en", "Owed to supplier"},
    {"purchases", "en", "Purchases"},
    {"no_purchases", "en", "No purchases"},
    {"product", "en", "Product"},
    {"select_supplier", "en", "Select supplier"},
    {"payment_status", "en", "Payment"},
    {"on_cash", "en", "Cash"},
    {"on_credit", "en", "Credit"},
    {"purchase_saved", "en", "Purchase saved"},
    {"purchase_pending", "en", "Pending"},
    {"purchase_received", "en", "Received"},
    {"purchase_edited_badge", "en", "Edited"},
    {"add_to_inventory", "en", "Add to Inventory"},
    {"item_not_in_inventory", "en", "This item is not in inventory — do you want to add it?"},
    {"purchase_added_to_inventory", "en", "Stock updated successfully"},
    {"delete_purchase", "en", "Delete Purchase"},
    {"delete_purchase_confirm", "en", "Delete this purchase order?"},
    {"total_pending_purchases", "en", "Pending Purchases"},
    {"total_received_purchases", "en", "Received Purchases"},
    {"create_order", "en", "Create Purchase Order"},
    {"edit_order", "en", "Edit Order"},
    {"no_items_in_order", "en", "No items — add a product"},
    {"share_purchase", "en", "Share Order"},
    {"share_as_pdf", "en", "Share as PDF"},
    {"share_via_whatsapp", "en", "Share via WhatsApp"},
    {"purchase_order", "en", "Purchase Order"},
    {"share", "en", "Share"},
    {"invoice_saved", "en", "Invoice saved"},
    {"close", "en", "Close"},
    {"print", "en", "Print"},
    {"export_pdf", "en", "Export PDF"},
    {"syncing_before_logout", "en", "Uploading your data before logout..."},
    {"logout_sync_failed_title", "en", "Upload failed"},
    {"logout_sync_failed_body", "en", "Failed to upload your data to the server. You may lose recent changes if you log out now."},
    {"logout_anyway", "en", "Log out anyway"},
    {"retry_sync", "en", "Wait and retry"},
    {"expenses", "ar", "المصاريف"},
    {"expenses", "en", "Expenses"},
    {"add_expense", "ar", "إضافة مصروف"},
    {"add_expense", "en", "Add Expense"},
    {"edit_expense", "ar", "تعديل المصروف"},
    {"edit_expense", "en", "Edit Expense"},
    {"no_expenses", "ar", "لا توجد مصاريف"},
    {"no_expenses", "en", "No expenses"},
    {"total_expenses", "ar", "إجمالي المصاريف"},
    {"total_expenses", "en", "Total Expenses"},
    {"note", "ar", "البيان"},
    {"note", "en", "Note"},
    {"amount", "en", "Amount"},
    {"category", "en", "Category"},
    {"rent", "ar", "إيجار"},
    {"rent", "en", "Rent"},
    {"utilities", "ar", "فواتير"},
    {"utilities", "en", "Utilities"},
    {"maintenance", "ar", "صيانة"},
    {"maintenance", "en", "Maintenance"},
    {"other", "ar", "أخرى"},
    {"other", "en", "Other"},
    {"your_id", "en", "Your ID"},
    {"tap_to_copy", "en", "Tap to copy"},
    {"id_copied", "en", "ID copied"},
    {"remove_photo", "en", "Remove Photo"},
    {"pick_from_gallery", "en", "Pick from Gallery"},
    {"take_photo", "en", "Take Photo"},
    {"open_failed", "en", "Could not open link"},
    {"copy", "en", "Copy"},
    {"sync_now", "en", "Sync Now"},
    {"syncing", "en", "Syncing…"},
    {"sync_done", "en", "Sync complete"},
    {"sync_failed", "en", "Sync failed, check connection"},
    {"drive_not_linked", "en", "Not linked to Google Drive — sign in with Google"},
    {"restore_from_drive", "en", "Restore from Drive"},
    {"restore_sub", "en", "Recover your data from the last backup"},
    {"restore_confirm_title", "ar", "استعادة البيانات؟"},
    {"restore_confirm_title", "en", "Restore data?"},
    {"restore_confirm_title", "fr", "Restaurer les données ?"},
    {"restore_confirm_body", "en", "Current data will be replaced by the last backup saved in Google Drive. This cannot be undone."},
    {"restore_confirm_yes", "en", "Restore"},
    {"restore_done", "en", "Restored — please restart the app"},
    {"restore_failed", "en", "Restore failed — no backup found"},
    {"restoring", "en", "Restoring…"},
    {"last_sync", "en", "Last sync"},
    {"never_synced", "en", "Never synced"},
    {"cashbox", "en", "Cash Box"},
    {"cash_in", "en", "Add"},
    {"cash_out", "en", "Deduct"},
    {"cash_balance", "en", "Cash Balance"},
    {"no_transactions", "en", "No transactions"},
    {"transactions_history", "en", "Transactions History"},
    {"reason", "en", "Reason"},
    {"notes", "en", "Notes"},
    {"enter_amount", "en", "Enter amount"},
    {"enter_reason", "en", "Enter reason"},
    {"insufficient_balance", "en", "Insufficient balance for this transaction"},
    {"delete_transaction_confirm", "en", "Delete this transaction?"},
    {"amount_required", "en", "Amount is required"},
    {"reason_required", "en", "Reason is required"},
    {"reports", "en", "Reports"},
    {"net_profit", "en", "Net Profit"},
    {"employees", "en", "Employees"},
    {"salary", "ar", "الراتب"},
    {"salary", "en", "Salary"},
    {"contracts", "en", "Contracts"},
    {"invoice_settings", "en", "Invoice settings"},
    {"invoice_settings_sub", "en", "Organization header, logo & default tax rate"},
    {"inst_inventory", "en", "Products"},
    {"inst_quotes", "en", "Quotes"},
    {"inst_invoices", "en", "Invoices"},
    {"banks", "en", "Bank Accounts"},
    {"withdraw_exceeds", "en", "Withdrawal exceeds available balance"},
    {"same_account_transfer", "en", "Cannot transfer to the same account"},
    {"assets", "en", "Fixed Assets"},
    {"monthly_report", "en", "Monthly Report"},
    {"notif_title_contract_expiring", "ar", "عقد يقترب من الانتهاء"},
    {"notif_title_contract_expiring", "en", "Contract Expiring"},
    {"notif_title_contract_expiring", "fr", "Contrat en fin"},
    {"notif_body_contract_expiring", "ar", "العقد {name} ينتهي خلال {days} يوم"},
    {"notif_body_contract_expiring", "en", "Contract {name} expires in {days} days"},
    {"notif_body_contract_expiring", "fr", "Contrat {name} expire dans {days} jours"},
    {"notif_title_negative_balance", "ar", "رصيد سالب"},
    {"notif_title_negative_balance", "en", "Negative Balance"},
    {"notif_title_negative_balance", "fr", "Solde négatif"},
    {"notif_body_negative_balance", "ar", "الحساب {name} رصيده {amount}"},
    {"notif_body_negative_balance", "en", "Account {name} balance is {amount}"},
    {"notif_body_negative_balance", "fr", "Compte {name} solde {amount}"},
    {"shop_name", "en", "Shop Name"},
    {"shop_phone", "en", "Phone"},
    {"shop_address", "en", "Address"},
    {"shop_whatsapp", "en", "WhatsApp number"},
    {"scan_barcode", "en", "Scan Barcode"},
    {"barcode", "en", "Barcode"},
    {"product_not_found", "ar", "المنتج غير موجود في المخزون: {code}"},
    {"product_not_found", "en", "Product not in inventory: {code}"},
    {"product_not_found", "fr", "Produit introuvable: {code}"},
    {"not_enough_stock", "ar", "كمية غير كافية من \"{name}\" — المتاح: {qty}"},
    {"not_enough_stock", "en", "Not enough stock of \"{name}\" — available: {qty}"},
    {"not_enough_stock", "fr", "Stock insuffisant pour \"{name}\" — disponible: {qty}"},
    {"barcode_exists", "ar", "هذا الباركود مسجّل بالفعل: {name}"},
    {"barcode_exists", "en", "Barcode already registered: {name}"},
    {"barcode_exists", "fr", "Code-barres déjà enregistré: {name}"},
    {"camera_permission_required", "en", "Camera permission required"},
    {"refresh", "en", "Refresh"},
    {"scanner_hid_title", "en", "Scanner ready to receive"},
    {"scanner_hid_hint", "en", "Point the scanner at the barcode, then press Enter"},
    {"scanner_com_port", "en", "COM Port"},
    {"scanner_select_port", "en", "Select port"},
    {"scanner_baud", "en", "Baud rate"},
    {"scanner_connect", "en", "Connect"},
    {"scanner_disconnect", "en", "Disconnect"},
    {"scanner_ready", "en", "Scanner connected and ready"},
    {"scanner_port_error", "en", "Failed to open port"},
    {"scanner_connecting", "en", "Connecting…"},
    {"scanner_idle", "en", "Not connected"},
    {"inv_pwd_title_recover", "en", "Recover Password"},
    {"inv_pwd_title_change_phone", "en", "Change Phone Number"},
    {"inv_pwd_enter_phone_hint", "en", "Enter your phone number to receive a verification code"},
    {"inv_pwd_enter_new_phone_hint", "en", "Enter the new phone number"},
    {"inv_pwd_phone_label", "en", "Phone number (without country code)"},
    {"inv_pwd_sending", "en", "Sending..."},
    {"inv_pwd_send_code", "en", "Send Verification Code"},
    {"inv_pwd_otp_hint", "en", "Enter the 6-digit code\nsent to"},
    {"inv_pwd_verify_btn", "en", "Verify Code"},
    {"inv_pwd_resend_after", "en", "Resend after"},
    {"inv_pwd_seconds", "en", "seconds"},
    {"inv_pwd_resend", "en", "Resend Code"},
    {"inv_pwd_not_received", "en", "I didn't receive the code"},
    {"inv_pwd_set_new", "en", "Set New Password"},
    {"inv_pwd_new_label", "en", "New Password"},
    {"inv_pwd_confirm_label", "en", "Confirm Password"},
    {"inv_pwd_save", "en", "Save Password"},
    {"inv_pwd_err_phone", "en", "Enter your phone number"},
    {"inv_pwd_err_code", "en", "Enter the complete code"},
    {"inv_pwd_wrong_code", "en", "Wrong code. Attempt"},
    {"inv_pwd_of_3", "ar", "من 3"},
    {"inv_pwd_of_3", "en", "of 3"},
    {"inv_pwd_err_pwd", "en", "Enter your password"},
    {"inv_pwd_no_match", "en", "Passwords do not match"},
    {"inv_pwd_set_success", "en", "New password set successfully"},
    {"inv_pwd_phone_updated", "en", "Phone number updated successfully"},
    {"inv_pwd_support_title", "en", "Contact Support"},
    {"inv_pwd_support_not_received", "en", "Code not received after"},
    {"inv_pwd_support_attempts", "en", "attempts"},
    {"inv_pwd_support_send_id", "ar", "تواصل مع الدعم الفني وأرسل معرف حسابك:"},
    {"inv_pwd_support_send_id", "en", "Contact support and send your account ID:"},
    {"inv_pwd_lock_title", "ar", "كلمة سر المخزون"},
    {"inv_pwd_lock_title", "en", "Inventory Password"},
    {"inv_pwd_enter", "ar", "أدخل كلمة السر"},
    {"inv_pwd_enter", "en", "Enter Password"},
    {"inv_pwd_forgot", "ar", "نسيت كلمة السر"},
    {"inv_pwd_forgot", "en", "Forgot Password"},
    {"inv_pwd_enter_btn", "ar", "دخول"},
    {"inv_pwd_enter_btn", "en", "Enter"},
    {"inv_pwd_new_set_retry", "ar", "تم تعيين كلمة سر جديدة — حاول مجدداً"},
    {"inv_pwd_new_set_retry", "en", "New password set — please try again"},
    {"inv_pwd_wrong_title", "ar", "كلمة السر غير صحيحة"},
    {"inv_pwd_wrong_title", "en", "Wrong Password"},
    {"inv_pwd_wrong_attempt", "ar", "محاولة"},
    {"inv_pwd_wrong_attempt", "en", "Attempt"},
    {"inv_pwd_reset_msg", "en", "Support has reset your inventory password.\nPlease set a new password from Settings."},
    {"inv_pwd_protect_title", "en", "Protect Inventory with Password"},
    {"inv_pwd_protect_sub", "en", "Enable password for adding/editing/deleting products"},
    {"inv_pwd_set_dialog_title", "en", "Set Inventory Password"},
    {"inv_pwd_set_dialog_sub", "en", "Used to protect adding/editing/deleting products"},
    {"inv_pwd_phone_recovery_label", "en", "Phone number (for password recovery via SMS)"},
    {"inv_pwd_phone_recovery_hint", "en", "Used to recover password if forgotten"},
    {"inv_pwd_label", "en", "Password"},
    {"inv_pwd_err_phone_recovery", "en", "Enter phone number to recover password later"},
    {"inv_pwd_activated", "en", "Inventory protection activated successfully"},
    {"inv_pwd_enter_current", "en", "Enter current password"},
    {"inv_pwd_remember_q", "en", "Do you remember the current password?"},
    {"inv_pwd_no_remember", "en", "I don't remember"},
    {"inv_pwd_yes_remember", "en", "Yes, I remember"},
    {"inv_pwd_no_phone", "en", "No registered phone number. Contact support."},
    {"inv_pwd_change_title", "en", "Change Password"},
    {"inv_pwd_change_phone_title", "en", "Change linked phone number"},
    {"inv_pwd_change_phone_sub", "en", "For password recovery via SMS"},
    {"remove_logo", "en", "Remove Logo"},
    {"pdf_saved", "en", "PDF saved"},
    {"no_phone_warning", "en", "No phone number for WhatsApp"},
    {"app_not_installed", "en", "App not installed"},
    {"payment_status_label", "en", "Payment Status"},
    {"status_paid", "en", "Paid"},
    {"status_debt", "en", "Debt"},
    {"status_partial", "en", "Partial"},
    {"paid_amount", "en", "Amount Paid"},
    {"customer_info", "en", "Customer Info"},
    {"customer_name_label", "en", "Customer Name"},
    {"customer_phone_label", "en", "Customer Phone"},
    {"customer_name_required", "en", "Customer name is required for debt"},
    {"paid_amount_invalid", "en", "Paid amount must be between 0 and total"},
    {"edit_invoice", "en", "Edit Invoice"},
    {"invoice_edited", "en", "Invoice updated"},
    {"qty_invalid", "en", "Invalid quantity"},
    {"shop_branding", "en", "Shop Branding"},
    {"shop_branding_hint", "en", "These appear in the invoice header"},
    {"invoice_preview", "en", "Invoice Header Preview"},
    {"no_logo_yet", "en", "No logo yet"},
    {"tap_to_change", "en", "Tap to change"},
    {"confirm_delete", "ar", "تأكيد الحذف"},
    {"confirm_delete", "en", "Confirm Delete"},
    {"delete_item_confirm", "ar", "هل تريد حذف \"{name}\"؟"},
    {"delete_item_confirm", "en", "Delete \"{name}\"?"},
    {"delete_item_confirm", "fr", "Supprimer \"{name}\"?"},
    {"confirm_back", "en", "Exit?"},
    {"invoice_lost", "en", "Current invoice will be lost"},
    {"notif_channel_name", "ar", "تنبيهات ليدجيو"},
    {"notif_channel_name", "en", "Ledgio Alerts"},
    {"notif_channel_name", "fr", "Alertes Ledgio"},
    {"notif_channel_desc", "ar", "تنبيهات الديون والمخزون والرواتب"},
    {"notif_channel_desc", "en", "Debt, stock, and salary alerts"},
    {"notif_channel_desc", "fr", "Alertes dettes, stock et salaires"},
    {"notif_title_low_stock", "ar", "نقص في المخزون"},
    {"notif_title_low_stock", "en", "Low Stock"},
    {"notif_title_low_stock", "fr", "Stock faible"},
    {"notif_body_low_stock", "ar", "{name} - متبقي {qty} فقط"},
    {"notif_body_low_stock", "en", "{name} - only {qty} left"},
    {"notif_body_low_stock", "fr", "{name} - il reste {qty}"},
    {"notif_title_salary_due", "ar", "موعد راتب موظف"},
    {"notif_title_salary_due", "en", "Upcoming Salary"},
    {"notif_title_salary_due", "fr", "Salaire à venir"},
    {"notif_body_salary_due", "ar", "راتب {name} خلال {days} يوم"},
    {"notif_body_salary_due", "en", "{name}'s salary in {days} days"},
    {"notif_body_salary_due", "fr", "Salaire de {name} dans {days} jours"},
    {"notif_title_salary_today", "ar", "راتب اليوم"},
    {"notif_title_salary_today", "en", "Salary Due Today"},
    {"notif_title_salary_today", "fr", "Salaire dû aujourd'hui"},
    {"notif_body_salary_today", "ar", "راتب {name} مستحق اليوم"},
    {"notif_body_salary_today", "en", "{name}'s salary is due today"},
    {"notif_body_salary_today", "fr", "Salaire de {name} dû aujourd'hui"},
    {"notif_title_customer_overdue", "ar", "دين متأخر"},
    {"notif_title_customer_overdue", "en", "Overdue Debt"},
    {"notif_title_customer_overdue", "fr", "Dette en retard"},
    {"notif_body_customer_overdue", "ar", "{name}: متأخر {days} يوم - {amount}"},
    {"notif_body_customer_overdue", "en", "{name}: {days} days late - {amount}"},
    {"notif_body_customer_overdue", "fr", "{name}: {days} jours de retard - {amount}"},
    {"notif_title_supplier_due", "ar", "دفعة مستحقة لمورد"},
    {"notif_title_supplier_due", "en", "Supplier Payment Due"},
    {"notif_title_supplier_due", "fr", "Paiement fournisseur dû"},
    {"notif_body_supplier_due", "ar", "{name}: متأخر الدفع {days} يوم - {amount}"},
    {"notif_body_supplier_due", "en", "{name}: payment {days} days late - {amount}"},
    {"notif_body_supplier_due", "fr", "{name}: paiement en retard de {days} jours - {amount}"},
    {"notif_title_backup_reminder", "ar", "تذكير بالنسخ الاحتياطي"},
    {"notif_title_backup_reminder", "en", "Backup Reminder"},
    {"notif_title_backup_reminder", "fr", "Rappel de sauvegarde"},
    {"notif_body_backup_reminder", "ar", "لم يتم النسخ الاحتياطي منذ {days} يوم. افتح الإعدادات للنسخ على Drive."},
    {"notif_body_backup_reminder", "en", "No backup for {days} days. Open settings to back up to Drive."},
    {"notif_body_backup_reminder", "fr", "Aucune sauvegarde depuis {days} jours. Ouvrez les paramètres pour sauvegarder sur Drive."},
    {"offline_banner", "en", "No internet connection"},
    {"notif_title_admin_broadcast", "ar", "إشعار من Ledgio"},
    {"notif_title_admin_broadcast", "en", "Ledgio notice"},
    {"notif_title_admin_broadcast", "fr", "Avis Ledgio"},
};

// The keys that carry placeholders, with the placeholders each must keep.
const QHash<QString, QStringList> kPlaceholders = {
    {"notif_body_low_stock", {"{name}", "{qty}"}},
    {"notif_body_salary_due", {"{days}", "{name}"}},
    {"notif_body_salary_today", {"{name}"}},
    {"notif_body_customer_overdue", {"{amount}", "{days}", "{name}"}},
    {"notif_body_supplier_due", {"{amount}", "{days}", "{name}"}},
    {"notif_body_contract_expiring", {"{days}", "{name}"}},
    {"notif_body_negative_balance", {"{amount}", "{name}"}},
    {"notif_body_backup_reminder", {"{days}"}},
    {"product_not_found", {"{code}"}},
    {"purchase_products_missing", {"{names}"}},
    {"not_enough_stock", {"{name}", "{qty}"}},
    {"barcode_exists", {"{name}"}},
    {"delete_item_confirm", {"{name}"}},
    {"fewer_of", {"{name}"}},
    {"more_of", {"{name}"}},
    {"delete_named", {"{name}"}},
};

// Keys whose text must hold a line break; a break under another key of the main table is an error.
// The check works in both directions and in each language: dropping the break from one translation
// of inv_pwd_otp_hint fails just as adding one to "cancel" does. A new text of several lines
// therefore has to be entered here too.
const QSet<QString> kMultiLineKeys = {"inv_pwd_otp_hint", "inv_pwd_reset_msg"};

// The distinct placeholders of a text, sorted.
QStringList placeholdersOf(const QString& text)
{
    // Matches lower-case letters in braces and nothing else, so "{name}" counts while "{Name}",
    // "{user_id}" and "{1}" go unnoticed. A placeholder spelled that way in every language would
    // pass the comparisons, so new ones should keep to plain lower-case letters. Static, so that
    // the pattern is built once although the function runs for each text.
    static const QRegularExpression placeholder(QStringLiteral("\\{[a-z]+\\}"));
    // A set, because a translation may repeat a placeholder as its grammar needs: "{name}, {name}
    // and {name}" yields the single entry "{name}".
    QSet<QString> found;
    for (const auto& match : placeholder.globalMatch(text))
        found.insert(match.captured());
    QStringList sorted(found.cbegin(), found.cend());
    // QSet has no fixed iteration order, so without sorting two texts with the same placeholders
    // could give lists that compare unequal. It also means the lists in kPlaceholders must be
    // written in sorted order: {"{amount}", "{days}", "{name}"} matches, while the same three
    // names in the order of the sentence would fail.
    sorted.sort();
    return sorted;
}

} // namespace

// Qt Test runs each private slot as a test, in the order of declaration. A slot ending in _data is
// not a test itself: it runs first and fills the rows for the slot of the same name, which is then
// called once per row. A failed QVERIFY or QCOMPARE returns from the current call, so the
// remaining rows still run, but the rest of a loop inside that call is skipped.
class TestLocalizations : public QObject
{
    Q_OBJECT

private slots:
    // Covers the main table's shape. Arabic serves as the reference: its key list is checked for
    // size, ends and spelling, and the other languages are then compared with it, which carries
    // those results over to them.
    void everyLanguageHoldsTheSameKeysInTheSameOrder()
    {
        const auto& table = LedgioLocalizations::translations();
        // Comparing addresses shows that repeated calls hand out one and the same object. Other
        // checks here depend on it, such as pairing begin and end iterators taken from two
        // separate calls.
        QCOMPARE(&table, &LedgioLocalizations::translations());

        QStringList codes;
        for (const auto& language : table.languages())
            codes << language.code;
        // Fixes the order as well as the set of languages. Arabic has to come first because the
        // code below takes languages().first() as the reference, and this comparison also
        // guarantees that the list is not empty before first() is called on it.
        QCOMPARE(codes, QStringList({"ar", "en", "fr"}));

        const QStringList& arabicKeys = table.languages().first().keys;
        // An exact count, so adding or removing a key in the main table means changing this
        // number. It comes before the first() and last() checks, which need a list that is not
        // empty.
        QCOMPARE(arabicKeys.size(), 537);
        QCOMPARE(arabicKeys.first(), QStringLiteral("app_name"));
        // Together with the check on the first key this pins both ends of the list. A new key
        // belongs somewhere between them; appending it at the end fails here even once the count
        // has been raised.
        QCOMPARE(arabicKeys.last(), QStringLiteral("notif_title_admin_broadcast"));
        // Lower-case words and digits joined by single underscores: "inv_pwd_of_3" passes, while
        // "App_Name", "_name", "a__b" and anything with a dot do not. The dot is what sets most
        // keys of the other tables apart from these.
        static const QRegularExpression keyShape(QStringLiteral("^[a-z0-9]+(_[a-z0-9]+)*$"));
        for (const auto& language : table.languages()) {
            // Compares lists, so order matters: two keys swapped in the French section fail
            // although no text is missing.
            QCOMPARE(language.keys, arabicKeys);
            // The key list can hold a repeated key, while texts are looked up by key and keep one
            // entry for it. With one key written twice, 537 listed keys would leave 536 texts.
            QCOMPARE(language.texts.size(), arabicKeys.size()); // no key twice
            for (const QString& key : language.keys)
                QVERIFY2(keyShape.match(key).hasMatch(), qPrintable(key));
        }
        // Compares pointers, not contents: language() must return the entry held in the table's
        // own list rather than a copy.
        QVERIFY(table.language("ar") == &table.languages().first());
        // A language the table lacks gives a null pointer. Falling back to Arabic is the work of
        // t(), so code that calls language() directly has to test the result first.
        QVERIFY(table.language("de") == nullptr);
    }

    // One row per language, so a bad text in French does not hide the results for Arabic and
    // English.
    void textsAreCleanAndKeepTheirPlaceholders_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("ar") << "ar";
        QTest::newRow("en") << "en";
        QTest::newRow("fr") << "fr";
    }

    // Walks through all texts of one language in the main table, not just the quoted ones. Since
    // the loop stops at its first failure, several bad texts in a language show up one run at a
    // time.
    void textsAreCleanAndKeepTheirPlaceholders()
    {
        QFETCH(QString, lang);
        const auto* language = LedgioLocalizations::translations().language(lang);
        // Has to come before the loop, which dereferences the pointer.
        QVERIFY(language);
        for (const QString& key : language->keys) {
            // value() returns an empty string for a key without a text, so the emptiness check
            // below catches a missing entry as well as a blank one.
            const QString text = language->texts.value(key);
            // Built ahead of the checks because a failure inside a loop would otherwise not say
            // which text is at fault; it reads like "fr/notif_body_low_stock". It is a named
            // variable so that the bytes behind constData() stay alive for all four checks.
            const QByteArray where = (lang + "/" + key).toUtf8();
            QVERIFY2(!text.isEmpty(), where.constData());
            // No text may start or end with white space, so fragments such as "Backup saved to" or
            // "Wrong code. Attempt" bring no separator along. Code that joins a path or a number
            // to them has to add the space itself.
            QVERIFY2(text == text.trimmed(), where.constData());
            // An equality of two booleans, so it fails both when a listed key has lost its line
            // break and when an unlisted key has gained one.
            QVERIFY2(text.contains('\n') == kMultiLineKeys.contains(key), where.constData());
            // A key absent from kPlaceholders yields an empty list, which means that its text must
            // have no placeholder at all. For not_enough_stock the text gives {"{name}", "{qty}"}
            // in each language; writing "{quantity}" in one of them would fail here, whereas on
            // screen it would stay unfilled.
            QVERIFY2(placeholdersOf(text) == kPlaceholders.value(key), where.constData());
        }
    }

    // Turns kQuotedTexts into rows. The column order is language, key, text, unlike the order of
    // the struct's fields, so the values streamed below must follow the columns.
    void quotedTextsMatchCharacterForCharacter_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        for (const QuotedText& quoted : kQuotedTexts) {
            // The tag is formatted as key/language, for example "lock_reason/fr", so a failure
            // names its text and a single one can be run by that tag.
            QTest::addRow("%s/%s", quoted.key, quoted.lang)
                << QString::fromUtf8(quoted.lang) << QString::fromUtf8(quoted.key)
                << QString::fromUtf8(quoted.text);
        }
    }

    // Goes through t() instead of reading the table, so the result is what a caller would get. If
    // a quoted English text were missing, t() would return the Arabic one or the key, and the
    // comparison would show that.
    void quotedTextsMatchCharacterForCharacter()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(LedgioLocalizations::t(lang, key), expected);
    }

    // The lookup tries the requested language, then Arabic, and finally returns the key itself. It
    // has no error result: a mistake shows up as Arabic text or as a raw key on screen, which is
    // why the table checks above are strict about missing texts.
    void lookupFallsBackToArabicThenToTheKey_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The Arabic text of the key used in the fallback rows. It differs from the English "Low
        // Stock" and the French "Stock faible", so each row shows without doubt which language
        // answered.
        const QString lowStockAr = QStringLiteral("نقص في المخزون");
        // The plain case, with the language and the key both present, so no fallback is involved.
        QTest::newRow("french") << "fr" << "notif_title_low_stock" << "Stock faible";
        // "de" has no section, and the answer is the Arabic text: English is not tried in between.
        QTest::newRow("unknown language") << "de" << "notif_title_low_stock" << lowStockAr;
        QTest::newRow("empty language") << "" << "notif_title_low_stock" << lowStockAr;
        // Codes are compared with their case, so "EN" is treated as an unknown language and gives
        // Arabic, not English. A caller holding a code in another form has to convert it to "ar",
        // "en" or "fr" first.
        QTest::newRow("codes are exact") << "EN" << "notif_title_low_stock" << lowStockAr;
        // Neither English nor Arabic has this key, so the last step applies and the key comes back
        // unchanged.
        QTest::newRow("unknown key") << "en" << "nope" << "nope";
        QTest::newRow("unknown key, unknown language") << "de" << "nope" << "nope";
        // "app_name" exists, but the differing capitals make this an unknown key, and it is
        // returned with its own spelling.
        QTest::newRow("keys are exact") << "en" << "App_Name" << "App_Name";
        // The key rule applied to an empty key: the result is an empty string, with no special
        // case for the caller to handle.
        QTest::newRow("empty key") << "fr" << "" << "";
    }

    // Each row is one call to t(); the rows are independent of each other and leave nothing
    // behind.
    void lookupFallsBackToArabicThenToTheKey()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(LedgioLocalizations::t(lang, key), expected);
    }

    // fill() takes a text and a list of pairs, each holding a placeholder with its braces and the
    // value to put there. The rows pin down what happens with repeated, unlisted and empty values,
    // and with values that look like placeholders themselves.
    void fillReplacesEveryPlaceholderInOnePass_data()
    {
        using Values = QList<QPair<QString, QString>>;
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("values");
        QTest::addColumn<QString>("expected");
        // Takes the real English text, "{name}: {days} days late - {amount}", so a change of its
        // wording also changes this row's outcome. Numbers and amounts arrive as finished strings:
        // "150.00 USD" is inserted as it is, with no formatting by fill().
        QTest::newRow("table text")
            << LedgioLocalizations::t("en", "notif_body_customer_overdue")
            << Values{{"{name}", "Sami"}, {"{days}", "12"}, {"{amount}", "150.00 USD"}}
            << "Sami: 12 days late - 150.00 USD";
        // The same with Arabic text and an Arabic value, where the placeholders keep their Latin
        // spelling inside the sentence.
        QTest::newRow("arabic table text")
            << LedgioLocalizations::t("ar", "notif_body_low_stock")
            << Values{{"{name}", "أقلام"}, {"{qty}", "3"}}
            << "أقلام - متبقي 3 فقط";
        // One pair serves all places where its placeholder stands; the list needs no entry per
        // occurrence.
        QTest::newRow("every occurrence") << "{name}, {name} and {name}" << Values{{"{name}", "A"}}
                                          << "A, A and A";
        // The reason for a single pass. Replacing the pairs one after another would first give
        // "Box {qty} - only {qty} left" and then "Box 2 - only 2 left", altering a name the user
        // typed. Inserted values must not be searched again, so the braces inside the name
        // survive.
        QTest::newRow("value holding a placeholder")
            << "{name} - only {qty} left" << Values{{"{name}", "Box {qty}"}, {"{qty}", "2"}}
            << "Box {qty} - only 2 left";
        // A placeholder without a pair is left as it stands, and the pair for "{name}", which the
        // text does not contain, is ignored. Neither case is reported to the caller.
        QTest::newRow("unlisted placeholder stays") << "Product: {code}" << Values{{"{name}", "x"}}
                                                    << "Product: {code}";
        // An empty value is still a value: the placeholder is removed, unlike one that has no
        // pair.
        QTest::newRow("empty value") << "[{name}]" << Values{{"{name}", ""}} << "[]";
        // With an empty list the text comes back unchanged.
        QTest::newRow("no values") << "{name}" << Values{} << "{name}";
        // The braces are part of what is matched, so the first word "name" stays and only "{name}"
        // turns into "Ali".
        QTest::newRow("bare name is not a placeholder") << "name {name}" << Values{{"{name}", "Ali"}}
                                                        << "name Ali";
    }

    // Compares the returned string; the values reach fill() in the order in which the row lists
    // them.
    void fillReplacesEveryPlaceholderInOnePass()
    {
        using Values = QList<QPair<QString, QString>>;
        QFETCH(QString, text);
        // The alias is needed here because QFETCH is a macro: the comma inside QPair<QString,
        // QString> would be taken as a separator between macro arguments. It must name the same
        // type as the alias in the data slot, since Qt Test checks the fetched type against the
        // column's.
        QFETCH(Values, values);
        QFETCH(QString, expected);
        QCOMPARE(LedgioLocalizations::fill(text, values), expected);
    }

    // Each part's table: the three languages with the same keys in the same
    // order, every key named after its screen, no key in two tables, and
    // every text keeping the placeholders it has in Arabic.
    void partTablesHoldEveryKeyInEveryLanguage()
    {
        const auto& tables = LedgioLocalizations::tables();
        QStringList files;
        for (const auto& named : tables)
            files << named.file;
        // Fixes the set of tables and their order. A new table has to be entered here, and unless
        // it follows the stricter key pattern, in moduleTables below as well. It also ensures that
        // first() and sliced(1) work on a list that is not empty.
        QCOMPARE(files, QStringList({"translations.json", "core_texts.json", "kit_texts.json", "merchant_texts.json",
                                     "shell_texts.json", "personal_texts.json", "institution_texts.json",
                                     "documents_texts.json", "seller_texts.json"}));
        // The first entry must be the main table itself and not a second loaded copy. This is what
        // justifies skipping it in the loop below, as the earlier tests have examined that very
        // object.
        QCOMPARE(&tables.first().table, &LedgioLocalizations::translations());

        // A prefix of lower-case letters and underscores, one dot, then a name in which capitals
        // and digits are allowed: "nav.back", "welcome_features.offline_title" and "currency.MRU"
        // all pass. A key without a dot, or with two, does not.
        static const QRegularExpression keyShape(QStringLiteral("^[a-z_]+\\.[a-zA-Z0-9_]+$"));
        // The later modules keep the key names their screens are written with.
        static const QRegularExpression moduleKeyShape(QStringLiteral("^[a-z_][a-zA-Z0-9_.]*$"));
        // Tables checked against the looser pattern, where the dot is optional and may occur more
        // than once, but the key must still begin with a lower-case letter or an underscore.
        static const QStringList moduleTables{"personal_texts.json", "institution_texts.json",
                                              "documents_texts.json", "seller_texts.json"};
        // Starts with the main table's keys, so that a part's key repeating one of them is caught
        // too. The Arabic list is enough, because all languages of that table have been compared
        // with it. The begin and end iterators come from separate calls and belong together only
        // because both calls refer to the same stored list.
        QSet<QString> seen(LedgioLocalizations::translations().languages().first().keys.cbegin(),
                           LedgioLocalizations::translations().languages().first().keys.cend());
        // Leaves out the main table: its keys are already in the seen set and would all be
        // reported as duplicates, and its undotted names do not fit keyShape.
        for (const auto& named : tables.sliced(1)) {
            const QByteArray file = named.file.toUtf8();
            QStringList codes;
            for (const auto& language : named.table.languages())
                codes << language.code;
            // Checked before first() is used below, both to rule out an empty list and to be sure
            // that the reference language really is Arabic.
            QVERIFY2(codes == QStringList({"ar", "en", "fr"}), file.constData());
            const auto& arabic = named.table.languages().first();
            // The comparisons below would all succeed for a table without keys, so an empty one
            // has to be refused explicitly.
            QVERIFY2(!arabic.keys.isEmpty(), file.constData());
            for (const QString& key : arabic.keys) {
                const QByteArray where = file + ": " + key.toUtf8();
                // The file name selects the pattern, so renaming a module's table without updating
                // moduleTables would hold its keys to the stricter rule.
                const auto& shape = moduleTables.contains(named.file) ? moduleKeyShape : keyShape;
                QVERIFY2(shape.match(key).hasMatch(), where.constData());
                // Callers give t() a key but no table, so a key found in two tables would be
                // ambiguous. The set is kept across the whole loop, which makes this catch a clash
                // between any two tables as well as a key repeated within one.
                QVERIFY2(!seen.contains(key), where.constData());
                seen.insert(key);
            }
            for (const auto& language : named.table.languages()) {
                // The other languages need no spelling or duplicate check of their own: once their
                // list equals the Arabic one, in content and order, the results above hold for
                // them too.
                QVERIFY2(language.keys == arabic.keys, (file + "/" + language.code.toUtf8()).constData());
                QCOMPARE(language.texts.size(), arabic.keys.size());
                for (const QString& key : language.keys) {
                    const QString text = language.texts.value(key);
                    // Names file, language and key, since this one test walks through eight tables
                    // and a bare failure would not tell them apart.
                    const QByteArray where = file + ": " + language.code.toUtf8() + "/" + key.toUtf8();
                    // As in the main table, a missing text reads as empty and fails, and white
                    // space at either end is refused. Line breaks inside a text are not restricted
                    // here.
                    QVERIFY2(!text.isEmpty() && text == text.trimmed(), where.constData());
                    // Arabic is the reference instead of a written list, so a placeholder added to
                    // all three languages needs no change in this test. If Arabic has "{version}"
                    // and French lacks it, the lists {"{version}"} and {} differ and the check
                    // fails. For Arabic itself the comparison is trivially true.
                    QVERIFY2(placeholdersOf(text) == placeholdersOf(arabic.texts.value(key)), where.constData());
                    // "%1" is the marker of QString::arg, which fill() is not given here and
                    // placeholdersOf() does not see. Refusing it keeps these texts to the brace
                    // form, whose names stay readable when a translation changes the word order.
                    QVERIFY2(!text.contains(QStringLiteral("%1")), where.constData());
                }
            }
        }
    }

    // A part's texts are read by the same lookup, with the same fallbacks.
    void partTextsAreFoundByTheOneLookup_data()
    {
        // These rows pick samples from the part tables and check that callers reach them through
        // t() with just a language and a key, without naming a table.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("core") << "fr" << "number.blank" << "Saisissez un nombre.";
        QTest::newRow("kit") << "en" << "nav.back" << "Back";
        QTest::newRow("merchant") << "ar" << "dashboard.cash" << "الصندوق";
        QTest::newRow("shell") << "en" << "about.title" << "About the app";
        // The capitals after the dot belong to the key and have to be given exactly, as keys are
        // matched with their case.
        QTest::newRow("currency name") << "fr"
                                       << "currency.MRU"
                                       << "Ouguiya mauritanienne";
        QTest::newRow("welcome feature") << "en"
                                         << "welcome_features.offline_title"
                                         << "Works offline";
        // The lookup returns "{version}" untouched. Filling it in is a separate step, done by
        // passing the result to fill().
        QTest::newRow("update with its placeholder")
                << "ar"
                << "update.message"
                << "الإصدار {version} جاهز. حدّث التطبيق للحصول على أحدث الميزات وإصلاح الأخطاء.";
        QTest::newRow("plug-in dialog") << "fr"
                                        << "plugin.computer_password"
                                        << "Mot de passe de l'utilisateur {user} de l'ordinateur";
        // An unknown language falls back to Arabic for a part's key just as it does for the main
        // table.
        QTest::newRow("unknown language") << "de" << "nav.home" << "الرئيسية";
        // The known prefix "about." makes no difference: the whole key is returned, not a piece of
        // it.
        QTest::newRow("unknown key") << "en" << "about.nope" << "about.nope";
    }

    // Makes the same call as the main table's lookup test, so both kinds of text are held to one
    // behaviour.
    void partTextsAreFoundByTheOneLookup()
    {
        QFETCH(QString, lang);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(LedgioLocalizations::t(lang, key), expected);
    }
};

// Provides main() with a QCoreApplication only, so the test runs on machines without a display.
// The .moc file included afterwards holds the code that Qt generates for Q_OBJECT; it is needed
// because the class is defined in a source file instead of a header.
QTEST_GUILESS_MAIN(TestLocalizations)
#include "test_localizations.moc"
